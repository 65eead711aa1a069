#pragma once
// The memory of the pictures drawn off screen (the report's drawing pictures, a few megabytes
// each): blocks kept for the program's life, so that a picture taken while an earlier one of its
// size is gone takes that one's memory instead of memory the process has never touched (whose
// first touch costs a page fault per page and, on a virtual machine, the host's work too).
// Blocks are mapped in large pages where the system gives them on request, and can be made ready
// by a thread of their own at the lowest priority.

#include "platform/win/MemoryAhead.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <functional>

// An image of the size and format whose pixels lie in a kept block: one made ready or let go
// since, else a new one (its pages touched by the caller as it writes them). The block is let go
// when the image and all its copies are gone. A format of other than 32 bits a pixel, or a block
// the system does not map, gives an ordinary image.
QImage PictureImage(QSize size, QImage::Format format);

// The image in the format, converted where its pixels lie where it is the one image on a kept
// block (the block goes with the result), else by the toolkit into new memory. The same pixels
// either way.
QImage PictureConverted(QImage&& image, QImage::Format format);

// What runs the writing of blocks made ready: by default RunAhead (MemoryAhead.h: a thread of the
// lowest priority, never waited for); the tests run it when they choose.
using TWriteAhead = std::function<void(std::function<void()>)>;

// Makes sure that count blocks for 32-bit images of the size are there or being made ready: the
// missing ones are mapped here (no page touched) and their pages written by the work handed to
// write; each is taken only once written (a picture taken before takes another). Nothing when
// count blocks of the size are there.
void PreparePictureMemory(QSize size, int count, const TWriteAhead& write = RunAhead);

// What the blocks for 32-bit images of the size are doing (for the tests).
struct TPictureMemoryCounts {
    int Ready = 0;     // ready to be taken
    int Taken = 0;     // pixels of a live image
    int Preparing = 0; // being made ready
};
TPictureMemoryCounts PictureMemoryCounts(QSize size);

// How many blocks of a size let go are kept ready at most; another let go is given back to the
// system, and so are those of other sizes whenever one is let go.
inline constexpr int kKeptPictureBlocks = 2;
