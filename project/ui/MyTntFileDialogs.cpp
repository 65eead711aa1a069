// The open and save dialogs of MyTntDialogs.h on Qt's own file dialog window.

#include "project/ui/MyTntDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

// The dialog window: confirming first takes the names and asks OnCanClose.
class TFileDialogWindow : public QFileDialog {
public:
    TFileDialogWindow(QWidget* parent, TTntOpenDialog& owner) : QFileDialog(parent), owner_(owner) {}

public:
    void accept() override {
        const QStringList selected = selectedFiles();
        if (selected.isEmpty()) return;
        const QFileInfo first(selected.first());
        // A typed folder name opens the folder; Qt's own handling does that.
        if (!first.isDir()) {
            if (owner_.Options.Contains(ofPathMustExist) && !QFileInfo(first.absolutePath()).isDir()) return;
            if (!owner_.TakeNames(selected)) return;
            if (!owner_.CanClose()) {
                owner_.Files.clear();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    TTntOpenDialog& owner_;
};

namespace {

// Asks the dialog's OnIncludeItem for every entry of the folder view.
class TIncludeItemFilter : public QSortFilterProxyModel {
public:
    TIncludeItemFilter(TTntOpenDialog& owner, QObject* parent)
        : QSortFilterProxyModel(parent), owner_(owner) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model || !owner_.OnIncludeItem) return true;
        const QModelIndex index = model->index(row, 0, parent);
        const QString path = model->filePath(index);
        if (model->isDir(index)) return true; // folders stay reachable
        bool include = true;
        owner_.OnIncludeItem(owner_, path, include);
        return include;
    }

private:
    TTntOpenDialog& owner_;
};

} // namespace

QStringList FilterToNameFilters(const QString& filter) {
    QStringList result;
    if (filter.isEmpty()) return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        // The patterns in parentheses at the end are what Qt filters by; the dialog hides them,
        // so the description shows as written.
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

TTntOpenDialog::TTntOpenDialog(QWidget* Owner) : owner_(Owner) {}

TTntOpenDialog::~TTntOpenDialog() = default;

QFileDialog* TTntOpenDialog::Dialog() const {
    return dialog_;
}

QString TTntOpenDialog::FileName() const {
    if (dialog_) {
        const QStringList selected = dialog_->selectedFiles();
        return selected.isEmpty() ? QString() : selected.first();
    }
    return fileName_;
}

void TTntOpenDialog::SetInitialDir(const QString& dir) {
    QString d = dir;
    while (d.size() > 1 && d.endsWith(QLatin1Char('/'))) d.chop(1);
    initialDir_ = d;
}

bool TTntOpenDialog::TakeNames(const QStringList& selected) {
    Files.clear();
    if (selected.isEmpty()) return false;
    if (Options.Contains(ofAllowMultiSelect)) {
        Files = selected;
    } else {
        Files << selected.first();
    }
    fileName_ = Files.first();
    return true;
}

bool TTntOpenDialog::CanClose() {
    bool canClose = true;
    if (OnCanClose) OnCanClose(*this, canClose);
    return canClose;
}

bool TTntOpenDialog::Execute() {
    Files.clear();
    QWidget* owner = owner_ ? owner_ : QApplication::activeWindow();
    TFileDialogWindow window(owner, *this);
    window.setOption(QFileDialog::DontUseNativeDialog, true);
    window.setOption(QFileDialog::HideNameFilterDetails, true);
    window.setWindowTitle(Title);
    if (IsSaveDialog()) {
        window.setAcceptMode(QFileDialog::AcceptSave);
        window.setFileMode(QFileDialog::AnyFile);
        window.setOption(QFileDialog::DontConfirmOverwrite, !Options.Contains(ofOverwritePrompt));
    } else {
        window.setAcceptMode(QFileDialog::AcceptOpen);
        if (Options.Contains(ofAllowMultiSelect))
            window.setFileMode(QFileDialog::ExistingFiles);
        else
            window.setFileMode(Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
    }

    const QStringList nameFilters = FilterToNameFilters(Filter);
    if (!nameFilters.isEmpty()) {
        window.setNameFilters(nameFilters);
        const int index = (FilterIndex >= 1 && FilterIndex <= nameFilters.size()) ? FilterIndex - 1 : 0;
        window.selectNameFilter(nameFilters[index]);
    }
    if (!initialDir_.isEmpty()) window.setDirectory(initialDir_);
    QString ext = DefaultExt;
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    window.setDefaultSuffix(ext);
    if (!fileName_.isEmpty()) window.selectFile(fileName_);
    if (OnIncludeItem) window.setProxyModel(new TIncludeItemFilter(*this, &window));

    dialog_ = &window;
    const int result = window.exec();
    dialog_ = nullptr;
    if (result != QDialog::Accepted) {
        Files.clear();
        return false;
    }
    if (!TakeNames(window.selectedFiles())) return false;
    if (!IsSaveDialog() && !ext.isEmpty()) {
        // The window appends the default extension to a typed name without one: an open dialog
        // keeps the name as typed when only that file exists (a file without extension, a device).
        for (QString& name : Files) {
            const QString typed = name.left(name.size() - ext.size() - 1);
            if (name.endsWith(QLatin1Char('.') + ext) && !QFileInfo::exists(name) && QFileInfo::exists(typed))
                name = typed;
        }
        fileName_ = Files.first();
    }

    if (!nameFilters.isEmpty()) {
        // The window answers the filter as shown, that is without its patterns.
        const QString selected = window.selectedNameFilter();
        for (qsizetype i = 0; i < nameFilters.size(); ++i) {
            const QString& full = nameFilters[i];
            if (selected == full || selected == full.left(full.lastIndexOf(QStringLiteral(" (")))) {
                FilterIndex = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    Options.Set(ofExtensionDifferent,
                !ext.isEmpty() && QFileInfo(fileName_).suffix().compare(ext, Qt::CaseInsensitive) != 0);
    return true;
}
