#pragma once
// The colour-design dialog: edits a colour set of its own, loads and saves it as a
// colour-design file ("qcd") and hands it to its owner through Apply. Its texts are fixed.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class TColorParameter;

class TFormColorDesign : public QDialog {
    Q_OBJECT
public:
    explicit TFormColorDesign(QWidget* parent = nullptr);
    ~TFormColorDesign() override;

    TColorParameter& Colors() { return *FColors; }
    // Called by Apply with the dialog.
    std::function<void(TFormColorDesign* sender)> OnApply;

    // Each edit shows the colour of its slot (its tag).
    void RefreshColorEdits();
    // The edit of a slot (null when the dialog has none).
    QLineEdit* ColorEdit(int slot) const;

    // Asks for a colour (the colour dialog unless replaced); false when cancelled.
    std::function<bool(QColor& color, std::vector<std::string>& customColors)> PickColor;
    // Asks for a file name to load or save (the program's file dialogs unless replaced).
    std::function<bool(bool save, QString& fileName)> PickFile;

    void EditClick(QLineEdit* edit);
    void btnApplyClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnDefaultClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TColorParameter> FColors;
    std::vector<QLineEdit*> FEdits;
};
