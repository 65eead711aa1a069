#include "MainForm.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(MainForm, CarriesItsName) {
    int argc = 1;
    char name[] = "test_app_main";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TformQuelvoDuebelMain form;
    EXPECT_EQ(form.objectName(), QStringLiteral("formQuelvoDuebelMain"));
}

} // namespace
