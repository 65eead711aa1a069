#include "platform/scene/PictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The large page the blocks' mappings start at, so that all of their whole large pages can be one.
constexpr size_t kLargePage = size_t{2} << 20;

struct TBlock {
    enum TState { Preparing, Ready, Taken };
    uchar* Data = nullptr;
    size_t Length = 0;   // of the mapping
    qsizetype Bytes = 0; // of the image it holds
    TState State = Preparing;
    int Images = 0; // the live images on it (one, and a second while it is handed over)
};

// The blocks, shared with the threads that make them ready and with the images' ends on any
// thread. Never destroyed: a preparing thread or an image may outlive the program's statics.
struct TPool {
    std::mutex Lock;
    std::vector<TBlock*> Blocks;
};
TPool& Pool() {
    static TPool* pool = new TPool;
    return *pool;
}

size_t PageRounded(qsizetype bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (static_cast<size_t>(bytes) + page - 1) / page * page;
}

// Maps Length bytes starting at a large page, asked for in large pages; null where the system
// maps nothing.
uchar* MapBlock(size_t length) {
    void* wide =
        mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(wide);
    const uintptr_t start = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (start > begin) munmap(wide, start - begin);
    const uintptr_t end = begin + length + kLargePage;
    if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    auto* data = reinterpret_cast<uchar*>(start);
    madvise(data, length, MADV_HUGEPAGE); // a request: refused where large pages are off
    return data;
}

bool Holds(const TBlock& block, qsizetype bytes) {
    return block.Bytes == bytes;
}

void GiveBack(TPool& pool, TBlock* block) {
    munmap(block->Data, block->Length);
    std::erase(pool.Blocks, block);
    delete block;
}

// The image's end: its block is ready again, or given back where enough of its size are. Ready
// blocks of other sizes are given back: the memory kept is that of the pictures of late.
void LetGo(void* info) {
    auto* block = static_cast<TBlock*>(info);
    TPool& pool = Pool();
    const std::lock_guard lock(pool.Lock);
    if (--block->Images > 0) return;
    std::vector<TBlock*> others;
    int ready = 0;
    for (TBlock* b : pool.Blocks) {
        if (b->State != TBlock::Ready) continue;
        if (Holds(*b, block->Bytes))
            ++ready;
        else
            others.push_back(b);
    }
    for (TBlock* other : others) GiveBack(pool, other);
    if (ready < kKeptPictureBlocks)
        block->State = TBlock::Ready;
    else
        GiveBack(pool, block);
}

// Writes the mapped blocks, each ready once its pages are the process's.
void MakeReady(const std::vector<TBlock*>& blocks) {
    for (TBlock* block : blocks) {
        TouchPages(block->Data, block->Length);
        TPool& pool = Pool();
        const std::lock_guard lock(pool.Lock);
        block->State = TBlock::Ready;
    }
}

qsizetype BlockBytes(QSize size) {
    return qsizetype{4} * size.width() * size.height();
}

// The blocks missing to count of the size, mapped (no page of them touched) and noted as being
// made ready; fewer where the system maps no more.
std::vector<TBlock*> Missing(QSize size, int count) {
    std::vector<TBlock*> missing;
    if (size.isEmpty()) return missing;
    const qsizetype bytes = BlockBytes(size);
    const size_t length = PageRounded(bytes);
    TPool& pool = Pool();
    const std::lock_guard lock(pool.Lock);
    const auto there = std::count_if(pool.Blocks.begin(), pool.Blocks.end(),
                                     [&](const TBlock* b) { return Holds(*b, bytes); });
    for (auto i = there; i < count; ++i) {
        uchar* data = MapBlock(length);
        if (!data) break;
        missing.push_back(new TBlock{data, length, bytes, TBlock::Preparing});
        pool.Blocks.push_back(missing.back());
    }
    return missing;
}

} // namespace

QImage PictureImage(QSize size, QImage::Format format) {
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32) return QImage(size, format);
    const qsizetype line = qsizetype{4} * size.width();
    const qsizetype bytes = BlockBytes(size);
    TPool& pool = Pool();
    TBlock* block = nullptr;
    {
        const std::lock_guard lock(pool.Lock);
        const auto ready = std::find_if(pool.Blocks.begin(), pool.Blocks.end(), [&](const TBlock* b) {
            return b->State == TBlock::Ready && Holds(*b, bytes);
        });
        if (ready != pool.Blocks.end()) {
            block = *ready;
            block->State = TBlock::Taken;
            block->Images = 1;
        }
    }
    if (!block) {
        const size_t length = PageRounded(bytes);
        uchar* data = MapBlock(length);
        if (!data) return QImage(size, format);
        block = new TBlock{data, length, bytes, TBlock::Taken, 1};
        const std::lock_guard lock(pool.Lock);
        pool.Blocks.push_back(block);
    }
    return QImage(block->Data, size.width(), size.height(), line, format, &LetGo, block);
}

QImage PictureConverted(QImage&& image, QImage::Format format) {
    TBlock* block = nullptr;
    {
        TPool& pool = Pool();
        const std::lock_guard lock(pool.Lock);
        const auto on = std::find_if(pool.Blocks.begin(), pool.Blocks.end(), [&](const TBlock* b) {
            return b->State == TBlock::Taken && b->Data == image.constBits();
        });
        if (on != pool.Blocks.end()) block = *on;
        // Converted where it lies only where nobody else sees the pixels and the new ones fit.
        if (block && (!image.isDetached() || QImage::toPixelFormat(format).bitsPerPixel() != 32))
            block = nullptr;
        if (block) ++block->Images;
    }
    if (!block) return std::move(image).convertToFormat(format);
    // A band of rows at a time through the toolkit's own conversion, so that every pixel is what a
    // conversion of the whole image gives; the band's copy is small enough to be heap memory
    // used before.
    const int width = image.width(), height = image.height();
    const qsizetype line = image.bytesPerLine();
    uchar* const bits = block->Data;
    constexpr int kBand = 8;
    for (int y = 0; y < height; y += kBand) {
        const int rows = std::min(kBand, height - y);
        const QImage band(bits + y * line, width, rows, line, image.format());
        const QImage converted = band.convertToFormat(format);
        for (int r = 0; r < rows; ++r)
            std::memcpy(bits + (y + r) * line, converted.constScanLine(r), static_cast<size_t>(line));
    }
    QImage result(bits, width, height, line, format, &LetGo, block);
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    result.setDevicePixelRatio(image.devicePixelRatio());
    image = QImage(); // its hold on the block goes; the new image's stays
    return result;
}

void PreparePictureMemory(QSize size, int count, const TWriteAhead& write) {
    std::vector<TBlock*> missing = Missing(size, count);
    if (missing.empty()) return;
    write([missing = std::move(missing)] { MakeReady(missing); });
}

TPictureMemoryCounts PictureMemoryCounts(QSize size) {
    const qsizetype bytes = BlockBytes(size);
    TPool& pool = Pool();
    const std::lock_guard lock(pool.Lock);
    TPictureMemoryCounts counts;
    for (const TBlock* b : pool.Blocks) {
        if (!Holds(*b, bytes)) continue;
        if (b->State == TBlock::Ready) ++counts.Ready;
        if (b->State == TBlock::Taken) ++counts.Taken;
        if (b->State == TBlock::Preparing) ++counts.Preparing;
    }
    return counts;
}
