/*
 * Shows prepared pages stacked vertically in a scroll area. PageRect is the single source of page
 * geometry: scroll ranges, the current page number and painting all derive from it at the factor
 * Zoom returns, which in the fit modes follows the viewport size. Zoom and size changes therefore
 * recompute the scroll ranges first and then scroll back to the page that was at the top.
 * NotifyPage reports the top page only when it differs from the last one reported.
 */
#include "platform/report/ReportPreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/report/ReportPrepared.h"

TfrxPreview::TfrxPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole exposed area itself, so the viewport's own background fill is not
    // needed.
    viewport()->setAutoFillBackground(false);
}

void TfrxPreview::SetPreparedReport(const TfrxPreparedReport* report) {
    report_ = report;
    // Reset so that NotifyPage reports page 1 of the new report; with a null report both are 0 and
    // nothing is reported.
    lastPage_ = 0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    NotifyPage();
}

int TfrxPreview::PageCount() const {
    return report_ ? report_->Count() : 0;
}

double TfrxPreview::Zoom() const {
    if (mode_ == TfrxZoomMode::Manual || PageCount() == 0) return zoom_;
    const QSizeF paper = report_->Pages.front().PaperSize;
    // Fit modes use the first page's paper and leave a gap on each side: an 834-pixel viewport and
    // 794-unit paper give (834 - 20) / 794 ≈ 1.025.
    const double w = std::max(1, viewport()->width() - 2 * PageGap);
    const double h = std::max(1, viewport()->height() - 2 * PageGap);
    double z = w / paper.width();
    if (mode_ == TfrxZoomMode::WholePage) z = std::min(z, h / paper.height());
    return std::clamp(z, MinZoom, MaxZoom);
}

void TfrxPreview::SetZoom(double factor) {
    // The top page is read before the factor changes, because PageNo depends on the zoom through
    // PageRect.
    const int page = PageNo();
    zoom_ = std::clamp(factor, MinZoom, MaxZoom);
    mode_ = TfrxZoomMode::Manual;
    UpdateScrollBars();
    if (page > 0) SetPageNo(page);
    viewport()->update();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode mode) {
    const int page = PageNo();
    // Leaving a fit mode keeps the factor it gave, read while the old mode is still set.
    if (mode == TfrxZoomMode::Manual) zoom_ = Zoom();
    mode_ = mode;
    UpdateScrollBars();
    if (page > 0) SetPageNo(page);
    viewport()->update();
}

QRect TfrxPreview::PageRect(int n) const {
    if (n < 1 || n > PageCount()) return {};
    const double z = Zoom();
    int y = PageGap;
    for (int i = 0; i < n - 1; ++i)
        y += static_cast<int>(std::ceil(report_->Pages[static_cast<size_t>(i)].PaperSize.height() * z)) +
             PageGap;
    const QSizeF paper = report_->Pages[static_cast<size_t>(n - 1)].PaperSize;
    const int w = static_cast<int>(std::ceil(paper.width() * z));
    const int h = static_cast<int>(std::ceil(paper.height() * z));
    int contentW = w + 2 * PageGap;
    // Each page is centred in the wider of the content and the viewport, but never closer than
    // PageGap to the left edge.
    int x = std::max(PageGap, (std::max(contentW, viewport()->width()) - w) / 2);
    return QRect(x, y, w, h);
}

int TfrxPreview::PageNo() const {
    const int count = PageCount();
    if (count == 0) return 0;
    const int top = verticalScrollBar()->value();
    for (int n = count; n >= 1; --n)
        if (PageRect(n).top() - PageGap <= top) return n;
    return 1;
}

void TfrxPreview::SetPageNo(int n) {
    const int count = PageCount();
    if (count == 0) return;
    n = std::clamp(n, 1, count);
    // The scroll bar clamps to its range, so near the end the requested page may stay below the
    // top.
    verticalScrollBar()->setValue(PageRect(n).top() - PageGap);
    NotifyPage();
}

void TfrxPreview::MouseWheelScroll(int delta, bool horizontal) {
    wheelRest_ += delta;
    // Partial deltas accumulate until a whole notch; truncation toward zero keeps the rest's sign,
    // e.g. -130 gives -1 notch and rest -10. A positive delta scrolls toward the start.
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches == 0) return;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() - notches * WheelStep);
}

void TfrxPreview::wheelEvent(QWheelEvent* event) {
    const QPoint d = event->angleDelta();
    MouseWheelScroll(d.y() != 0 ? d.y() : d.x(), event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

void TfrxPreview::UpdateScrollBars() {
    const int count = PageCount();
    int contentH = PageGap;
    int contentW = 0;
    if (count > 0) {
        const QRect last = PageRect(count);
        contentH = last.bottom() + 1 + PageGap;
        const double z = Zoom();
        for (const TfrxPreparedPage& p : report_->Pages)
            contentW = std::max(contentW, static_cast<int>(std::ceil(p.PaperSize.width() * z)) + 2 * PageGap);
    }
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(WheelStep);
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(WheelStep);
}

void TfrxPreview::NotifyPage() {
    const int page = PageNo();
    if (page == lastPage_) return;
    lastPage_ = page;
    if (OnPageChanged) OnPageChanged(page);
}

void TfrxPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    NotifyPage();
}

void TfrxPreview::scrollContentsBy(int, int) {
    viewport()->update();
    NotifyPage();
}

void TfrxPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    const int count = PageCount();
    if (count == 0) return;
    const double z = Zoom();
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible = event->rect().translated(offset);
    for (int n = 1; n <= count; ++n) {
        const QRect r = PageRect(n);
        if (!r.intersects(visible)) continue;
        const QRect onScreen = r.translated(-offset);
        painter.fillRect(onScreen.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(onScreen, Qt::white);
        painter.save();
        painter.setClipRect(onScreen.intersected(event->rect()));
        painter.translate(onScreen.topLeft());
        const QRect part = visible.intersected(r).translated(-r.topLeft());
        // Converts the exposed part from page pixels to report units: at zoom 2 a part (0, 100,
        // 400, 50) becomes (0, 50, 200, 25).
        const QRectF partUnits(part.x() / z, part.y() / z, part.width() / z, part.height() / z);
        PaintPreparedPage(painter, report_->Pages[static_cast<size_t>(n - 1)], z, partUnits);
        painter.restore();
    }
}
