// The progress window: one step per progress message, and the cylinder as painted at the
// window's design values.
#include "app/dialogs/QuelvoProgressForm.h"
#include "app/widgets/ProgressCyl.h"

#include <QFrame>
#include <QImage>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

TEST(ProgressForm, StepsOncePerMessageAndIgnoresOthers) {
    QWidget host;
    TFormQuelvoProgress form(&host);
    EXPECT_EQ(form.objectName(), QStringLiteral("FormQuelvoProgress"));
    TnuvProgressor* bar = form.findChild<TnuvProgressor*>(QStringLiteral("nuvProgressor1"));
    ASSERT_EQ(bar, form.nuvProgressor1);
    EXPECT_EQ(bar->Position(), 0);
    // 5 objects: Max 10; both libraries fill the bar, the design library alone half of it.
    bar->SetMax(10);
    for (int i = 0; i < 5; ++i) form.CalcProgress();
    EXPECT_EQ(bar->Position(), 5);
    form.WndProc(0x0400 + 2);
    EXPECT_EQ(bar->Position(), 5);
    for (int i = 0; i < 5; ++i) form.WndProc(WM_CALCPROGRESS);
    EXPECT_EQ(bar->Position(), 10);
    form.CalcProgress();
    EXPECT_EQ(bar->Position(), 10);
}

TEST(ProgressForm, TheCylinderAtHeight127) {
    QWidget host;
    TFormQuelvoProgress form(&host);
    host.resize(300, 127);
    form.setGeometry(0, 0, 300, 127);
    host.show();
    form.layout()->activate();
    form.panelProgressBar->layout()->activate();
    TnuvProgressor* bar = form.nuvProgressor1;
    ASSERT_EQ(bar->height(), 127);
    bar->SetPosition(50);
    const QImage image = bar->grab().toImage();
    ASSERT_EQ(image.height(), 127);
    EXPECT_EQ(QColor(image.pixel(40, 63)), QColor(246, 160, 87));  // the middle line of the filled part
    EXPECT_EQ(QColor(image.pixel(40, 3)), QColor(130, 84, 46));    // index -60: (255 - 120) x factor
    EXPECT_EQ(QColor(image.pixel(40, 2)), QColor(0, 65, 121));     // the inner frame
    EXPECT_EQ(QColor(image.pixel(250, 63)), QColor(63, 112, 154)); // the empty part
    form.grab().save(QStringLiteral("progress_window.png"));
}

} // namespace
