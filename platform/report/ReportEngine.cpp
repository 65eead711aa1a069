// Preparing the report: the bands are turned into a flat list of blocks (one per band instance,
// with the rules that bind it to its neighbours), and the blocks are then laid onto pages.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/report/ReportPrepared.h"
#include "platform/report/ReportText.h"

namespace {

constexpr double kEps = 0.01;

struct TBlock {
    QString Name;
    int Row = 0;
    double Height = 0;
    std::vector<TfrxPreparedItem> Items; // x from the left margin, y from the block's top
    bool AllowSplit = false;
    bool KeepWithNext = false;
    int KeepGroup = -1;
    int RepeatHeader = -1; // index of the header printed again above continued rows
    // Items of a subreport standing beside the flow, placed SideOffset below this block's top.
    std::vector<TfrxPreparedItem> SideItems;
    double SideOffset = 0;
    double SideHeight = 0;
    bool PadToSide = false; // starts below the side items when they are on the same page
    bool Continued = false;
    bool Reprinted = false;
};

// A memo of a band instance: its item's index, its text, layout and whether it outgrew its box.
struct TMemoEntry {
    const TfrxMemoView* Memo;
    size_t Index;
    QString Text;
    TfrxTextLayout Layout;
    bool Overflow;
};

double Bottom(const TfrxPreparedItem& item) {
    return item.Rect.top() + item.Rect.height();
}

// The text part of a text item that lies above y (block coordinates), as split position test.
bool TextLineEndsAt(const TfrxPreparedItem& item, double y) {
    if (!item.Document) return false;
    const double docY = y - item.Rect.top() - item.TextOffsetY + item.ClipTop;
    for (QTextBlock b = item.Document->begin(); b.isValid(); b = b.next()) {
        const QRectF br = item.Document->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            if (std::fabs(br.top() + line.y() + line.height() - docY) < kEps) return true;
        }
    }
    return false;
}

std::vector<double> TextLineBottoms(const TfrxPreparedItem& item) {
    std::vector<double> out;
    if (!item.Document) return out;
    for (QTextBlock b = item.Document->begin(); b.isValid(); b = b.next()) {
        const QRectF br = item.Document->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const double docY = br.top() + line.y() + line.height();
            if (docY <= item.ClipTop + kEps || docY > item.ClipTop + item.ClipHeight + kEps) continue;
            out.push_back(item.Rect.top() + item.TextOffsetY + docY - item.ClipTop);
        }
    }
    return out;
}

// The lowest position at most `limit` where the block may break: every item crossing it is a
// text whose line ends there. With `force` a position is found even when only some texts break
// there (a band taller than a page); 0 when there is none.
double FindSplit(const TBlock& block, double limit, bool force) {
    std::vector<double> candidates;
    for (const TfrxPreparedItem& item : block.Items) {
        candidates.push_back(item.Rect.top());
        candidates.push_back(Bottom(item));
        if (item.Kind == TfrxPreparedItem::ikText)
            for (double y : TextLineBottoms(item)) candidates.push_back(y);
    }
    std::sort(candidates.begin(), candidates.end(), std::greater<double>());
    for (double s : candidates) {
        if (s > limit + kEps || s <= kEps) continue;
        bool ok = true;
        for (const TfrxPreparedItem& item : block.Items) {
            const bool crosses = item.Rect.top() < s - kEps && Bottom(item) > s + kEps;
            if (!crosses) continue;
            if (item.Kind != TfrxPreparedItem::ikText || !TextLineEndsAt(item, s)) {
                ok = false;
                break;
            }
        }
        if (ok) return s;
    }
    if (!force) return 0;
    for (double s : candidates)
        if (s <= limit + kEps && s > kEps) return s;
    return limit;
}

// Splits the block at s into the part above (kept in `block`) and the part below (returned).
TBlock SplitBlock(TBlock& block, double s) {
    TBlock rest = block;
    rest.Items.clear();
    rest.SideItems.clear();
    rest.SideHeight = 0;
    rest.Continued = true;
    rest.Height = block.Height - s;
    std::vector<TfrxPreparedItem> above;
    for (TfrxPreparedItem& item : block.Items) {
        const double top = item.Rect.top();
        const double bottom = Bottom(item);
        if (bottom <= s + kEps || (item.Kind != TfrxPreparedItem::ikText && top < s - kEps)) {
            above.push_back(item);
            continue;
        }
        if (top >= s - kEps) {
            item.Rect.translate(0, -s);
            rest.Items.push_back(item);
            continue;
        }
        // A text crossing s: the lines above stay, the others move on.
        TfrxPreparedItem upper = item;
        TfrxPreparedItem lower = item;
        const double docCut = s - top - item.TextOffsetY + item.ClipTop;
        upper.Rect.setHeight(s - top);
        upper.ClipHeight = std::max(0.0, docCut - item.ClipTop);
        upper.Frame.Bottom = false;
        lower.Rect = QRectF(item.Rect.left(), 0, item.Rect.width(), bottom - s);
        lower.TextOffsetY = 0;
        lower.ClipTop = docCut;
        lower.ClipHeight = std::max(0.0, item.ClipTop + item.ClipHeight - docCut);
        lower.Frame.Top = false;
        above.push_back(upper);
        rest.Items.push_back(lower);
    }
    block.Items = std::move(above);
    block.Height = s;
    block.KeepWithNext = false;
    return rest;
}

class TEngine {
public:
    TEngine(const TfrxReport& report, int totalPages) : report_(report), total_(totalPages) {}

    void Run(TfrxPreparedReport& out) {
        const TfrxReportPage* main = report_.MainPage();
        paperW_ = main->PaperWidthMm * frxMm;
        paperH_ = main->PaperHeightMm * frxMm;
        left_ = main->LeftMarginMm * frxMm;
        top_ = main->TopMarginMm * frxMm;
        bottom_ = paperH_ - main->BottomMarginMm * frxMm;
        for (TfrxBand* b : main->Bands()) {
            if (!b->Visible) continue;
            if (b->Kind == TfrxBandKind::ReportTitle && !title_) title_ = b;
            if (b->Kind == TfrxBandKind::PageHeader && !pageHeader_) pageHeader_ = b;
            if (b->Kind == TfrxBandKind::PageFooter && !pageFooter_) pageFooter_ = b;
        }
        width_ = paperW_ - left_ - main->RightMarginMm * frxMm;
        EmitPage(*main, 0, width_, true);
        Paginate(out);
    }

private:
    const TfrxReport& report_;
    int total_;
    double paperW_ = 0, paperH_ = 0, left_ = 0, top_ = 0, bottom_ = 0;
    double width_ = 0; // between the main page's margins
    const TfrxBand* title_ = nullptr;
    const TfrxBand* pageHeader_ = nullptr;
    const TfrxBand* pageFooter_ = nullptr;
    std::vector<TBlock> blocks_;
    std::vector<TBlock> headers_; // headers printed again on a new page
    int groups_ = 0;

    // ---- band instances ----
    QString MemoText(const TfrxMemoView& memo, const TfrxBand& band, int row, int page) const {
        if (!memo.DataField.isEmpty()) {
            const TfrxUserDataSet* ds = report_.FindDataSet(memo.DataSetName);
            if (!ds && band.DataSet) ds = band.DataSet;
            return ds ? ds->Value(memo.DataField, row) : QString();
        }
        return memo.AllowExpressions ? EvaluatePageExpressions(memo.Text, page, total_) : memo.Text;
    }

    // The memo's text laid out in a box from `left` (block coordinates) `boxWidth` wide. A memo
    // that does not stretch but whose wrapped lines are more than its box holds grows to them
    // (`overflow` tells).
    static TfrxPreparedItem MemoItem(const TfrxMemoView& memo, const QString& text, double left,
                                     double boxWidth, TfrxTextLayout& layout, bool& overflow) {
        layout = LayoutMemoText(memo, text, boxWidth);
        TfrxPreparedItem item;
        item.Kind = TfrxPreparedItem::ikText;
        item.Name = memo.Name;
        double width = boxWidth;
        if (memo.AutoWidth) width = std::max(width, layout.Width + 2 * memo.GapX);
        double height = memo.Height;
        const double needed = layout.Height + 2 * memo.GapY;
        overflow = memo.StretchMode == TfrxMemoView::smDontStretch && layout.LineBottoms.size() > 1 &&
                   needed > memo.Height + kEps;
        if (memo.StretchMode == TfrxMemoView::smActualHeight || overflow) height = std::max(height, needed);
        item.Rect = QRectF(left, memo.Top, width, height);
        item.Document = layout.Document;
        item.PlainText = layout.PlainText;
        item.TextLeft = left + memo.GapX;
        item.ClipTop = 0;
        item.ClipHeight = layout.Height;
        item.Clipped = memo.Clipped && memo.StretchMode == TfrxMemoView::smDontStretch;
        item.Frame = memo.Frame;
        item.TextOffsetY = VerticalOffset(memo, height, layout.Height);
        return item;
    }

    static double VerticalOffset(const TfrxMemoView& memo, double height, double textHeight) {
        switch (memo.VAlign) {
        case TfrxVAlign::Center:
            return (height - textHeight) / 2;
        case TfrxVAlign::Bottom:
            return height - memo.GapY - textHeight;
        default:
            return memo.GapY;
        }
    }

    // The band's own views (not its subreports) as one block; `width` is the room of the page or
    // subreport the band prints in, from x.
    TBlock RenderBand(const TfrxBand& band, int row, double x, double width, int page = 0) {
        TBlock block;
        block.Name = band.Name;
        block.Row = row;
        block.Height = band.Height;
        block.AllowSplit = band.AllowSplit;
        block.KeepWithNext = band.KeepWithNext;
        std::vector<std::pair<const TfrxMemoView*, size_t>> maxHeight;
        std::vector<TMemoEntry> memos;
        for (const auto& obj : band.Objects()) {
            if (!obj->Visible) continue;
            if (dynamic_cast<const TfrxSubreport*>(obj.get())) continue;
            TfrxPreparedItem item;
            if (const auto* memo = dynamic_cast<const TfrxMemoView*>(obj.get())) {
                TMemoEntry entry{memo, block.Items.size(), MemoText(*memo, band, row, page), {}, false};
                item = MemoItem(*memo, entry.Text, x + memo->Left, memo->Width, entry.Layout, entry.Overflow);
                if (memo->StretchMode == TfrxMemoView::smMaxHeight)
                    maxHeight.emplace_back(memo, block.Items.size());
                memos.push_back(std::move(entry));
            } else if (const auto* pic = dynamic_cast<const TfrxPictureView*>(obj.get())) {
                item.Kind = TfrxPreparedItem::ikPicture;
                item.Image = pic->Picture;
                item.Stretched = pic->Stretched;
                item.Center = pic->Center;
                item.Frame = pic->Frame;
                item.Rect = QRectF(x + pic->Left, pic->Top, pic->Width, pic->Height);
            } else if (const auto* line = dynamic_cast<const TfrxLineView*>(obj.get())) {
                item.Kind = TfrxPreparedItem::ikLine;
                item.LineWidth = line->LineWidth;
                item.LineColor = line->Color;
                item.Rect = QRectF(x + line->Left, line->Top, line->Width, line->Height);
            } else if (const auto* shape = dynamic_cast<const TfrxShapeView*>(obj.get())) {
                item.Kind = TfrxPreparedItem::ikRect;
                item.LineWidth = shape->LineWidth;
                item.LineColor = shape->Color;
                item.Rect = QRectF(x + shape->Left, shape->Top, shape->Width, shape->Height);
            } else {
                continue;
            }
            item.Name = obj->Name;
            block.Items.push_back(std::move(item));
        }
        WidenForLongWords(block.Items, memos, x, width);
        std::vector<double> growth(block.Items.size(), 0.0);
        std::vector<bool> overflow(block.Items.size(), false);
        std::vector<bool> stretches(block.Items.size(), false);
        for (const TMemoEntry& m : memos) {
            growth[m.Index] = block.Items[m.Index].Rect.height() - m.Memo->Height;
            overflow[m.Index] = m.Overflow;
            stretches[m.Index] = m.Memo->StretchMode == TfrxMemoView::smActualHeight;
        }
        const std::vector<QRectF> before = ShiftBelowGrowing(block.Items, growth);
        for (size_t i = 0; i < block.Items.size(); ++i) {
            const QRectF now = block.Items[i].Rect.normalized();
            const bool moved = now.top() > before[i].top() + kEps ||
                               (growth[i] <= kEps && now.bottom() > before[i].bottom() + kEps);
            // Text that would otherwise be cut, and what it moves, always make room; memos that
            // grow by their stretch mode only in a stretching band.
            if (overflow[i] || moved || (band.Stretched && stretches[i]))
                block.Height = std::max(block.Height, now.bottom());
        }
        for (const auto& [memo, index] : maxHeight) {
            TfrxPreparedItem& item = block.Items[index];
            const double h = std::max(item.Rect.height(), block.Height - memo->Top);
            item.Rect.setHeight(h);
            item.TextOffsetY = VerticalOffset(*memo, h, item.ClipHeight);
        }
        return block;
    }

    // What an item prints across the band, left to right: a framed view, picture, shape or line
    // its box, an unframed text its lines. False when it prints nothing.
    static bool PrintedSpan(const TfrxPreparedItem& item, double& left, double& right) {
        const QRectF box = item.Rect.normalized();
        if (item.Kind != TfrxPreparedItem::ikText || item.Frame.Any()) {
            left = box.left();
            right = box.right();
            return true;
        }
        bool any = false;
        for (QTextBlock b = item.Document->begin(); b.isValid(); b = b.next()) {
            const QTextLayout* layout = b.layout();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QRectF r = layout->lineAt(l).naturalTextRect();
                if (r.width() <= kEps) continue;
                left = any ? std::min(left, item.TextLeft + r.left()) : item.TextLeft + r.left();
                right = any ? std::max(right, item.TextLeft + r.right()) : item.TextLeft + r.right();
                any = true;
            }
        }
        return any;
    }

    // A memo with a word wider than its box takes the width of that word where the band leaves
    // room: beside it, up to what its neighbours print and within the page or subreport. It keeps
    // its alignment as far as the room allows. Without the room the word breaks inside.
    static void WidenForLongWords(std::vector<TfrxPreparedItem>& items, std::vector<TMemoEntry>& memos,
                                  double x, double width) {
        for (TMemoEntry& m : memos) {
            if (m.Memo->AutoWidth || m.Layout.WordWidth <= m.Layout.Width + kEps) continue;
            // The box as the template has it (before the text made it grow).
            QRectF box = items[m.Index].Rect;
            box.setHeight(m.Memo->Height);
            const double wanted = std::ceil(m.Layout.WordWidth) + 1 + 2 * m.Memo->GapX;
            double lo = x;
            double hi = x + width;
            for (size_t k = 0; k < items.size(); ++k) {
                if (k == m.Index) continue;
                const QRectF other = items[k].Rect.normalized();
                if (other.top() >= box.bottom() - kEps || other.bottom() <= box.top() + kEps) continue;
                double l = 0, r = 0;
                if (!PrintedSpan(items[k], l, r)) continue;
                if ((l + r) / 2 < box.center().x())
                    lo = std::max(lo, r);
                else
                    hi = std::min(hi, l);
            }
            if (hi - lo < wanted - kEps) continue;
            double left = box.left();
            if (m.Memo->HAlign == TfrxHAlign::Right) left = box.right() - wanted;
            if (m.Memo->HAlign == TfrxHAlign::Center) left = box.center().x() - wanted / 2;
            left = std::clamp(left, lo, hi - wanted);
            items[m.Index] = MemoItem(*m.Memo, m.Text, left, wanted, m.Layout, m.Overflow);
        }
    }

    // Moves every item that starts below a growing item down by that growth (and by what moved
    // the growing item itself), and stretches a shape around a growing item it encloses. Returns
    // the boxes as they were before.
    static std::vector<QRectF> ShiftBelowGrowing(std::vector<TfrxPreparedItem>& items,
                                                 const std::vector<double>& growth) {
        std::vector<QRectF> before;
        for (const TfrxPreparedItem& item : items) {
            QRectF r = item.Rect.normalized();
            if (growth[before.size()] > kEps) r.setHeight(r.height() - growth[before.size()]);
            before.push_back(r);
        }
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return before[a].top() < before[b].top(); });
        std::vector<double> push(items.size(), 0.0); // how far the bottom of item i moved down
        for (size_t i : order) {
            double shift = 0;
            for (size_t j : order) {
                if (j == i || growth[j] <= kEps || before[j].bottom() > before[i].top() + kEps) continue;
                shift = std::max(shift, push[j]);
            }
            items[i].Rect.translate(0, shift);
            push[i] = shift + std::max(0.0, growth[i]);
        }
        for (size_t s = 0; s < items.size(); ++s) {
            if (items[s].Kind != TfrxPreparedItem::ikRect) continue;
            for (size_t j = 0; j < items.size(); ++j) {
                if (growth[j] <= kEps || !before[s].contains(before[j])) continue;
                const double bottom =
                    before[j].bottom() + push[j] + (before[s].bottom() - before[j].bottom());
                if (bottom > Bottom(items[s])) items[s].Rect.setBottom(bottom);
            }
        }
        return before;
    }

    // ---- the flow ----
    void Emit(TBlock block) { blocks_.push_back(std::move(block)); }

    void EmitPage(const TfrxReportPage& page, double x, double width, bool isMain) {
        if (!isMain)
            for (TfrxBand* b : page.Bands())
                if (b->Kind == TfrxBandKind::PageHeader && b->Visible) {
                    TBlock h = RenderBand(*b, 0, x, width);
                    h.KeepWithNext = true;
                    Emit(std::move(h));
                }
        for (TfrxBand* b : page.Bands())
            if (b->Kind == TfrxBandKind::MasterData) EmitMaster(*b, x, width);
    }

    void EmitMaster(const TfrxBand& master, double x, double width) {
        if (!master.Visible || master.RowCount <= 0) return;
        const int group = master.KeepTogether ? groups_++ : -1;
        int repeat = -1;
        if (master.Header && master.Header->Visible) {
            TBlock h = RenderBand(*master.Header, 0, x, width);
            h.KeepWithNext = master.KeepHeader || master.Header->KeepWithNext;
            if (master.KeepHeader) h.KeepGroup = group;
            if (master.Header->ReprintOnNewPage) {
                repeat = static_cast<int>(headers_.size());
                headers_.push_back(h);
                headers_.back().KeepWithNext = false;
                headers_.back().KeepGroup = -1;
                headers_.back().Reprinted = true;
            }
            Emit(std::move(h));
        }
        for (int row = 0; row < master.RowCount; ++row) {
            TBlock b = RenderBand(master, row, x, width);
            b.KeepGroup = group;
            b.RepeatHeader = repeat;
            EmitWithSubreports(master, std::move(b), x, width);
            for (const TfrxBand* c = master.Child; c; c = c->Child) {
                if (!c->Visible) break;
                EmitWithSubreports(*c, RenderBand(*c, row, x, width), x, width);
            }
        }
        if (master.Footer && master.Footer->Visible) Emit(RenderBand(*master.Footer, 0, x, width));
    }

    // The room of a subreport's page: the subreport's width, within the room around it.
    static double SubreportWidth(const TfrxSubreport& sub, double width) {
        return std::clamp(sub.Width, 0.0, std::max(0.0, width - sub.Left));
    }

    // A band instance; a band holding subreports prints the first one's flow in its place and
    // any further one as a fixed block beside it.
    void EmitWithSubreports(const TfrxBand& band, TBlock own, double x, double width) {
        std::vector<const TfrxSubreport*> subs;
        for (const auto& obj : band.Objects())
            if (const auto* s = dynamic_cast<const TfrxSubreport*>(obj.get()); s && s->Visible && s->Page)
                subs.push_back(s);
        if (subs.empty()) {
            Emit(std::move(own));
            return;
        }
        const TfrxSubreport* first = subs.front();
        own.Height = first->Top;
        for (size_t k = 1; k < subs.size(); ++k) {
            // Lay the side subreport out as one stack of its blocks.
            std::vector<TBlock> saved;
            saved.swap(blocks_);
            EmitPage(*subs[k]->Page, x + subs[k]->Left, SubreportWidth(*subs[k], width), false);
            double y = 0;
            for (TBlock& b : blocks_) {
                for (TfrxPreparedItem& item : b.Items) {
                    item.Rect.translate(0, y);
                    own.SideItems.push_back(item);
                }
                y += b.Height;
            }
            blocks_.swap(saved);
            own.SideOffset = subs[k]->Top - first->Top;
            own.SideHeight = std::max(own.SideHeight, y);
        }
        Emit(std::move(own));
        EmitPage(*first->Page, x + first->Left, SubreportWidth(*first, width), false);
        TBlock pad;
        pad.Name = band.Name;
        pad.Height = std::max(0.0, band.Height - first->Top - first->Height);
        pad.PadToSide = subs.size() > 1;
        Emit(std::move(pad));
    }

    // ---- pages ----
    struct TPageState {
        TfrxPreparedPage* Page = nullptr; // the last page of the prepared report
        double Y = 0;
        double BodyTop = 0;
        double BodyBottom = 0;
        bool Placed = false; // something of the body besides repeated headers is on the page
        double SideBottom = -1;
    };

    void Place(TPageState& st, const TBlock& b, double y) {
        for (const TfrxPreparedItem& src : b.Items) {
            TfrxPreparedItem item = src;
            item.Rect.translate(left_, y);
            if (item.Kind == TfrxPreparedItem::ikText) item.TextLeft += left_;
            st.Page->Items.push_back(std::move(item));
        }
        for (const TfrxPreparedItem& src : b.SideItems) {
            TfrxPreparedItem item = src;
            item.Rect.translate(left_, y + b.SideOffset);
            if (item.Kind == TfrxPreparedItem::ikText) item.TextLeft += left_;
            st.Page->Items.push_back(std::move(item));
        }
        if (!b.SideItems.empty()) st.SideBottom = y + b.SideOffset + b.SideHeight;
        st.Page->Bands.push_back({b.Name, b.Row, y, b.Height, b.Reprinted, b.Continued});
    }

    void StartPage(TfrxPreparedReport& out, TPageState& st, int repeatHeader) {
        if (st.Page) FinishPage(out, st);
        out.Pages.emplace_back();
        st.Page = &out.Pages.back();
        st.Page->PaperSize = QSizeF(paperW_, paperH_);
        const int number = out.Count();
        st.Y = top_;
        st.SideBottom = -1;
        if (number == 1 && title_) {
            TBlock t = RenderBand(*title_, 0, 0, width_, number);
            Place(st, t, st.Y);
            st.Y += t.Height;
        }
        if (pageHeader_) {
            TBlock h = RenderBand(*pageHeader_, 0, 0, width_, number);
            Place(st, h, st.Y);
            st.Y += h.Height;
        }
        st.BodyTop = st.Y;
        st.BodyBottom = bottom_;
        if (pageFooter_) st.BodyBottom -= RenderBand(*pageFooter_, 0, 0, width_, number).Height;
        st.Placed = false;
        if (repeatHeader >= 0) {
            const TBlock& h = headers_[static_cast<size_t>(repeatHeader)];
            Place(st, h, st.Y);
            st.Y += h.Height;
        }
    }

    void FinishPage(TfrxPreparedReport& out, TPageState& st) {
        if (!pageFooter_) return;
        const int number = out.Count();
        TBlock f = RenderBand(*pageFooter_, 0, 0, width_, number);
        Place(st, f, bottom_ - f.Height);
    }

    void Paginate(TfrxPreparedReport& out) {
        TPageState st;
        StartPage(out, st, -1);
        const double bodyHeight = st.BodyBottom - st.BodyTop;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            TBlock b = blocks_[i];
            // A keep-together group that fits on an empty page starts one when it does not fit here.
            if (b.KeepGroup >= 0 && (i == 0 || blocks_[i - 1].KeepGroup != b.KeepGroup)) {
                double gh = 0;
                for (size_t j = i; j < blocks_.size() && blocks_[j].KeepGroup == b.KeepGroup; ++j)
                    gh += blocks_[j].Height;
                if (st.Placed && st.Y + gh > st.BodyBottom + kEps && gh <= bodyHeight + kEps)
                    StartPage(out, st, -1);
            }
            // A block kept with the next one (and a block with a side block) needs their room.
            double need = std::max(b.Height, b.SideItems.empty() ? 0.0 : b.SideOffset + b.SideHeight);
            for (size_t j = i; j + 1 < blocks_.size() && blocks_[j].KeepWithNext; ++j)
                need += blocks_[j + 1].Height;
            // A band that may split starts here and breaks between its lines.
            const bool splitsHere = b.AllowSplit && !b.KeepWithNext;
            if (!splitsHere && st.Placed && st.Y + need > st.BodyBottom + kEps && need <= bodyHeight + kEps)
                StartPage(out, st, b.RepeatHeader);
            if (b.PadToSide && st.SideBottom > st.Y) st.Y = st.SideBottom;
            // Place it, splitting where it does not fit.
            for (;;) {
                const double avail = st.BodyBottom - st.Y;
                if (b.Height <= avail + kEps) {
                    Place(st, b, st.Y);
                    st.Y += b.Height;
                    st.Placed = true;
                    break;
                }
                const bool tooTall = b.Height > bodyHeight + kEps;
                double s = (b.AllowSplit || tooTall) ? FindSplit(b, avail, false) : 0;
                if (s <= kEps) {
                    if (st.Placed) {
                        StartPage(out, st, b.RepeatHeader);
                        continue;
                    }
                    if (!tooTall) { // cannot happen on an empty page; place it anyway
                        Place(st, b, st.Y);
                        st.Y += b.Height;
                        st.Placed = true;
                        break;
                    }
                    s = FindSplit(b, avail, true);
                }
                TBlock rest = SplitBlock(b, s);
                Place(st, b, st.Y);
                st.Y += b.Height;
                st.Placed = true;
                StartPage(out, st, b.RepeatHeader);
                b = std::move(rest);
            }
        }
        FinishPage(out, st);
    }
};

} // namespace

bool TfrxReport::PrepareReport() {
    if (OnBeginDoc) OnBeginDoc();
    prepared_ = std::make_unique<TfrxPreparedReport>();
    const TfrxReportPage* main = MainPage();
    if (!main) {
        if (OnEndDoc) OnEndDoc();
        return false;
    }
    int total = 0;
    if (EngineDoublePass) {
        TfrxPreparedReport first;
        TEngine(*this, 0).Run(first);
        total = first.Count();
    }
    TEngine(*this, total).Run(*prepared_);
    if (OnEndDoc) OnEndDoc();
    return true;
}
