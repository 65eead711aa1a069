#pragma once
// The preview control: the prepared pages one below another on a grey ground, with a manual
// zoom factor or a whole-page or page-width mode. The page number is the page at the top of the
// view. The wheel scrolls (20 pixels per notch, horizontally with Ctrl) and never zooms. Only
// the visible part is painted; nothing can be edited.

#include <QAbstractScrollArea>

#include <functional>

class TfrxPreparedReport;

enum class TfrxZoomMode { Manual, WholePage, PageWidth };

class TfrxPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 4.0;
    static constexpr int WheelStep = 20; // pixels per wheel notch
    static constexpr int PageGap = 10;   // pixels between pages and around them

    explicit TfrxPreview(QWidget* parent = nullptr);

    // The pages to show (not owned; null for none). Keeps the zoom, goes to page 1.
    void SetPreparedReport(const TfrxPreparedReport* report);
    const TfrxPreparedReport* PreparedReport() const { return report_; }
    int PageCount() const;

    // The factor in force (in the whole-page and page-width modes the one they give).
    double Zoom() const;
    // A manual factor, kept within MinZoom ... MaxZoom.
    void SetZoom(double factor);
    TfrxZoomMode ZoomMode() const { return mode_; }
    void SetZoomMode(TfrxZoomMode mode);

    // The page at the top of the view, 1-based (0 without pages).
    int PageNo() const;
    // Scrolls page n (clamped to 1 ... PageCount) to the top.
    void SetPageNo(int n);
    void First() { SetPageNo(1); }
    void Prior() { SetPageNo(PageNo() - 1); }
    void Next() { SetPageNo(PageNo() + 1); }
    void Last() { SetPageNo(PageCount()); }

    // Scrolls by wheel notches (delta in eighths of a degree, 120 = one notch).
    void MouseWheelScroll(int delta, bool horizontal);

    // Told when the page at the top changes.
    std::function<void(int page)> OnPageChanged;

    // The pixel rectangle of page n (1-based) in the scrolled content.
    QRect PageRect(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    void NotifyPage();

    const TfrxPreparedReport* report_ = nullptr;
    double zoom_ = 1.0;
    TfrxZoomMode mode_ = TfrxZoomMode::Manual;
    int lastPage_ = 0;
    int wheelRest_ = 0;
};
