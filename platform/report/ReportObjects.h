#pragma once
// The report engine's object model: a report holds pages, a page holds bands, a band holds
// views (memos, pictures, lines, frame shapes, subreports). Objects are found by name without
// regard to case. User data sets answer (field, row) through a value callback; a master band
// prints a fixed number of rows and its memos bound to a data-set field show that row's value.
//
// Units are report units (1/96 inch; 3.78 units = 1 mm); x is measured from the page's left
// margin, y from the top of the object's band. Font sizes are pixels of height.
//
// Layout rules in short:
// - The main page prints its report title once, its page header on top of every page and its
//   page footer at the bottom of every page; its other bands print in the order they were added.
// - A master band prints RowCount rows (none: its header and footer do not print either); after
//   each row its child chain (Child, Child->Child, ...) prints.
// - A subreport view prints its page's bands in place of itself; two subreports can stand side
//   by side in one band (the second is laid out as one fixed block beside the first). A
//   subreport page's page header prints once above its first band.
// - Hidden objects print nothing; a hidden band prints neither itself nor its child chain.
// - No memo text is cut: a memo whose wrapped lines are more than its box holds grows to them
//   and its band grows with it (stretching or not); a word wider than its box takes the box's
//   width where the band leaves room beside it (up to what the neighbours print, within the page
//   or subreport), else it breaks inside. What lies below a growing memo in its band moves down
//   by the growth, and a shape around it stretches.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TfrxReport;
class TfrxReportPage;
class TfrxUserDataSet;
class TfrxPreparedReport;

// 1 mm in report units.
inline constexpr double frxMm = 96.0 / 25.4;

enum class TfrxHAlign { Left, Center, Right };
enum class TfrxVAlign { Top, Center, Bottom };

struct TfrxFont {
    QString Name = QStringLiteral("Arial");
    double SizePx = 13; // height in pixels (report units)
    bool Bold = false;
    bool Italic = false;
    QColor Color = Qt::black;
};

// Borders of a view, each side on or off, one width and colour; an optional drop shadow
// (a grey band right of and below the view).
struct TfrxFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 1;
    QColor Color = Qt::black;
    bool DropShadow = false;
    double ShadowWidth = 4;
    QColor ShadowColor = Qt::gray;
    void SetAll(bool on) { Left = Top = Right = Bottom = on; }
    bool Any() const { return Left || Top || Right || Bottom; }
};

// ---- components ---------------------------------------------------------------------------
class TfrxComponent {
public:
    explicit TfrxComponent(const QString& name) : Name(name) {}
    virtual ~TfrxComponent();
    TfrxComponent(const TfrxComponent&) = delete;
    TfrxComponent& operator=(const TfrxComponent&) = delete;

    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Visible = true;

    TfrxComponent* Parent() const { return parent_; }
    // The owned children in the order they were added.
    const std::vector<std::unique_ptr<TfrxComponent>>& Objects() const { return objects_; }

    // Creates a child of type T (constructed from the name) and returns it.
    template <class T> T* Add(const QString& name) {
        auto obj = std::make_unique<T>(name);
        T* raw = obj.get();
        raw->parent_ = this;
        objects_.push_back(std::move(obj));
        return raw;
    }
    // This object or a descendant whose name equals the name without regard to case; null
    // when none.
    TfrxComponent* FindObject(const QString& name) const;

private:
    TfrxComponent* parent_ = nullptr;
    std::vector<std::unique_ptr<TfrxComponent>> objects_;
};

// Anything drawn inside a band.
class TfrxView : public TfrxComponent {
public:
    using TfrxComponent::TfrxComponent;
    TfrxFrame Frame;
};

// A text box. Text with AllowHTML knows only <b> <i> <u> <sub> <sup> and their closing tags;
// any other "<", ">" and "&" prints literally. CR LF (or LF) breaks the line. With
// AllowExpressions the texts "[PAGE#]", "[TOTALPAGES]" and "[n + <PAGE#>]" print the page
// number, the total page count and n plus the page number; other bracketed text prints as it
// stands.
class TfrxMemoView : public TfrxView {
public:
    using TfrxView::TfrxView;
    enum TStretchMode {
        smDontStretch,  // keeps its height while its text fits (see the layout rules above)
        smActualHeight, // grows (never shrinks) to its text
        smMaxHeight,    // grows to the height of its band
    };
    QString Text;
    TfrxFont Font;
    TfrxHAlign HAlign = TfrxHAlign::Left;
    TfrxVAlign VAlign = TfrxVAlign::Top;
    bool WordWrap = true;
    bool Clipped = true; // painting stays inside the box (not when the memo stretches)
    TStretchMode StretchMode = smDontStretch;
    bool AutoWidth = false; // grows in width to its longest line
    bool AllowHTML = false;
    bool AllowExpressions = true;
    double GapX = 2; // text gap left and right
    double GapY = 1; // text gap above and below
    // A data memo: shows DataField of the data set with user name DataSetName for the row the
    // master band is printing (the text is then ignored).
    QString DataSetName;
    QString DataField;
};

// A picture. Stretched: scaled into the box keeping its aspect ratio (Center centres it);
// otherwise drawn at its own size (centred with Center). An empty picture draws only the frame.
class TfrxPictureView : public TfrxView {
public:
    using TfrxView::TfrxView;
    QImage Picture;
    bool Stretched = true;
    bool Center = false;
    bool HighQuality = false;
};

// A straight line from (Left, Top) to (Left + Width, Top + Height).
class TfrxLineView : public TfrxView {
public:
    using TfrxView::TfrxView;
    double LineWidth = 1;
    QColor Color = Qt::black;
};

// A rectangle frame.
class TfrxShapeView : public TfrxView {
public:
    using TfrxView::TfrxView;
    double LineWidth = 1;
    QColor Color = Qt::black;
};

// Prints the bands of a subreport page in its place.
class TfrxSubreport : public TfrxView {
public:
    using TfrxView::TfrxView;
    TfrxReportPage* Page = nullptr;
};

// ---- bands --------------------------------------------------------------------------------
enum class TfrxBandKind { ReportTitle, PageHeader, PageFooter, MasterData, Header, Footer, Child };

class TfrxBand : public TfrxComponent {
public:
    explicit TfrxBand(const QString& name) : TfrxComponent(name) {}
    TfrxBandKind Kind = TfrxBandKind::Child;
    bool Stretched = false;        // grows to its tallest growing memo
    bool AllowSplit = false;       // may split between text lines at a page end
    bool KeepWithNext = false;     // moves to the next page with the band that follows it
    bool ReprintOnNewPage = false; // header: printed again above rows continued on a new page
    TfrxBand* Child = nullptr;     // printed after this band (after each row of a master)

    // Master data only.
    int RowCount = 0;                   // rows to print
    TfrxUserDataSet* DataSet = nullptr; // for the data memos' values
    bool KeepTogether = false;          // its rows (with the header under KeepHeader) stay on one page
    bool KeepHeader = false;            // the header never stands alone at a page end
    TfrxBand* Header = nullptr;
    TfrxBand* Footer = nullptr;
};

// A page of the template: the main page (Pages()[0]) or a subreport page. Bands print in the
// order of Bands(); headers and footers of masters and child bands print through their master
// or parent, not in that order.
class TfrxReportPage : public TfrxComponent {
public:
    explicit TfrxReportPage(const QString& name) : TfrxComponent(name) {}
    double PaperWidthMm = 210;
    double PaperHeightMm = 297;
    double LeftMarginMm = 10;
    double TopMarginMm = 10;
    double RightMarginMm = 10;
    double BottomMarginMm = 10;
    bool IsSubreportPage = false;

    // Adds a band of a kind (owned by the page).
    TfrxBand* AddBand(const QString& name, TfrxBandKind kind, double height);
    // The bands in order (owned through Objects()).
    const std::vector<TfrxBand*>& Bands() const { return bands_; }

private:
    std::vector<TfrxBand*> bands_;
};

// ---- user data sets -----------------------------------------------------------------------
class TfrxUserDataSet {
public:
    // Value callback: (field name, 0-based row, value). A field the callback does not know
    // leaves the value untouched (empty).
    using TGetValue = std::function<void(const QString& field, int row, QString& value)>;

    TfrxUserDataSet(const QString& name, const QString& userName, const QStringList& fields)
        : Name(name), UserName(userName), Fields(fields) {}
    QString Name;     // component name
    QString UserName; // the name the template binds to
    QStringList Fields;
    TGetValue OnGetValue;

    // The value of a field in a row through the callback; empty without a callback.
    QString Value(const QString& field, int row) const;
};

// ---- the report ---------------------------------------------------------------------------
class TfrxReport {
public:
    TfrxReport();
    ~TfrxReport();
    TfrxReport(const TfrxReport&) = delete;
    TfrxReport& operator=(const TfrxReport&) = delete;

    // Two passes: the first counts the pages so that [TOTALPAGES] is known in the second.
    bool EngineDoublePass = true;
    // Told when preparing starts and when the prepared document is complete.
    std::function<void()> OnBeginDoc;
    std::function<void()> OnEndDoc;

    // The first page added is the main page.
    TfrxReportPage* AddPage(const QString& name, bool subreportPage);
    const std::vector<std::unique_ptr<TfrxReportPage>>& Pages() const { return pages_; }
    TfrxReportPage* MainPage() const { return pages_.empty() ? nullptr : pages_.front().get(); }

    TfrxUserDataSet* AddDataSet(const QString& name, const QString& userName, const QStringList& fields);
    const std::vector<std::unique_ptr<TfrxUserDataSet>>& DataSets() const { return dataSets_; }
    // By component name or user name, without regard to case; null when none.
    TfrxUserDataSet* FindDataSet(const QString& name) const;

    // Any page, band or view by name without regard to case; null when none.
    TfrxComponent* FindObject(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(FindObject(name)); }

    // Lays the report out into pages (discarding pages prepared before). OnBeginDoc is told
    // first and OnEndDoc last. False when there is no main page.
    bool PrepareReport();
    const TfrxPreparedReport& PreparedPages() const { return *prepared_; }
    int PreparedPageCount() const;

private:
    std::vector<std::unique_ptr<TfrxReportPage>> pages_;
    std::vector<std::unique_ptr<TfrxUserDataSet>> dataSets_;
    std::unique_ptr<TfrxPreparedReport> prepared_;
};
