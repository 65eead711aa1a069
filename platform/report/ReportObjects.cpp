/*
 * Builds and searches the report object model. Each component owns its children, and a name lookup
 * checks the component itself and then its children depth-first, ignoring case. A page's bands are
 * owned through the component children, while the page also keeps a separate non-owning list that
 * records their order. The report owns its pages, its data sets and the prepared-pages store,
 * which is created when the report is constructed. Data set values come only from the data set's
 * callback.
 */
#include "platform/report/ReportObjects.h"

#include "platform/report/ReportPrepared.h"

TfrxComponent::~TfrxComponent() = default;

TfrxComponent* TfrxComponent::FindObject(const QString& name) const {
    // The search is pre-order in the order children were added, so when names repeat, the object
    // found first wins.
    if (Name.compare(name, Qt::CaseInsensitive) == 0) return const_cast<TfrxComponent*>(this);
    for (const auto& child : objects_)
        if (TfrxComponent* found = child->FindObject(name)) return found;
    return nullptr;
}

TfrxBand* TfrxReportPage::AddBand(const QString& name, TfrxBandKind kind, double height) {
    // Add makes the page the band's parent and owner; bands_ only keeps a non-owning pointer to
    // fix the band order.
    TfrxBand* band = Add<TfrxBand>(name);
    band->Kind = kind;
    band->Height = height;
    bands_.push_back(band);
    return band;
}

QString TfrxUserDataSet::Value(const QString& field, int row) const {
    QString value;
    // With no callback, or a field the callback leaves alone, the result stays an empty QString.
    if (OnGetValue) OnGetValue(field, row, value);
    return value;
}

// prepared_ exists from construction on, so PreparedPages and PreparedPageCount dereference it
// without a check.
TfrxReport::TfrxReport() : prepared_(std::make_unique<TfrxPreparedReport>()) {}
TfrxReport::~TfrxReport() = default;

TfrxReportPage* TfrxReport::AddPage(const QString& name, bool subreportPage) {
    // The first page pushed is what MainPage returns.
    pages_.push_back(std::make_unique<TfrxReportPage>(name));
    pages_.back()->IsSubreportPage = subreportPage;
    return pages_.back().get();
}

TfrxUserDataSet* TfrxReport::AddDataSet(const QString& name, const QString& userName,
                                        const QStringList& fields) {
    dataSets_.push_back(std::make_unique<TfrxUserDataSet>(name, userName, fields));
    return dataSets_.back().get();
}

TfrxUserDataSet* TfrxReport::FindDataSet(const QString& name) const {
    // A data set matches on either its component name or its user name; the first one added wins.
    for (const auto& ds : dataSets_)
        if (ds->Name.compare(name, Qt::CaseInsensitive) == 0 ||
            ds->UserName.compare(name, Qt::CaseInsensitive) == 0)
            return ds.get();
    return nullptr;
}

TfrxComponent* TfrxReport::FindObject(const QString& name) const {
    // An empty name returns null at once, even if some component's Name is empty.
    if (name.isEmpty()) return nullptr;
    for (const auto& page : pages_)
        if (TfrxComponent* found = page->FindObject(name)) return found;
    return nullptr;
}

int TfrxReport::PreparedPageCount() const {
    return prepared_->Count();
}
