// The single-instance guard with the main window and with the real program.

#include "tests/app/AppTestSupport.h"

#include "platform/win/SingleInstance.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceWindow, ASecondStartBringsTheWindowToTheFront) {
    TestApplication();
    TTestInstallation installation;
    TMessageRecorder recorder;
    TformQuelvoDuebelMain form(recorder.Services());
    ASSERT_TRUE(form.Started());
    Win::TSingleInstance first(installation.Bin() / "QuelvoHelmquad", installation.Path());
    ASSERT_TRUE(first.Acquire());
    form.WatchSingleInstance(&first);
    // A hidden window: on a display without a window manager nobody would restore a minimised
    // one, so the test sees "come to front" by the window showing again.
    form.show();
    form.hide();
    ASSERT_FALSE(form.isVisible());
    Win::TSingleInstance second(installation.Bin() / "QuelvoHelmquad", installation.Path());
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(WaitFor([&] { return form.isVisible(); }));
    EXPECT_FALSE(form.isMinimized());
}

// The built program, started on the build tree's installation with a configuration and runtime
// folder of the test's own.
class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTextFile(folder_.Path() / "config" / ".quelvo" / "user.reg",
                      "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n");
        std::filesystem::create_directories(folder_.Path() / "runtime");
        std::filesystem::permissions(folder_.Path() / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_.Path() / "config").string()));
        environment_.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder_.Path() / "runtime").string()));
    }
    void TearDown() override {
        for (auto& process : processes_) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            EXPECT_TRUE(process->waitForFinished(kWaitLimitMs)) << "a killed program did not end";
        }
    }
    QProcess& Start(const std::filesystem::path& program, const QStringList& arguments = {}) {
        processes_.push_back(std::make_unique<QProcess>());
        QProcess& process = *processes_.back();
        process.setProcessEnvironment(environment_);
        process.start(QString::fromStdString(program.string()), arguments);
        EXPECT_TRUE(process.waitForStarted(kWaitLimitMs)) << "the program did not start";
        return process;
    }
    // Waits until the started program holds its single-instance lock (one of the first steps of
    // its start) and tells whether it does; false when it ended first. The lock is seen in the
    // kernel's list of locks, so the wait never takes it itself; it waits on the program up to
    // the tests' wait limit.
    bool HoldsItsLock(QProcess& process, const std::filesystem::path& program) const {
        const std::filesystem::path lock =
            Win::TSingleInstance(program, folder_.Path() / "runtime").LockFile();
        const std::string owner = " " + std::to_string(process.processId()) + " ";
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kWaitLimitMs) {
            struct stat st {};
            if (::stat(lock.c_str(), &st) == 0) {
                const std::string inode = ":" + std::to_string(st.st_ino) + " ";
                std::ifstream locks("/proc/locks");
                for (std::string line; std::getline(locks, line);)
                    if (line.find("FLOCK") != std::string::npos && line.find(owner) != std::string::npos &&
                        line.find(inode) != std::string::npos)
                        return true;
            }
            if (process.waitForFinished(10)) return false;
        }
        ADD_FAILURE() << "the program neither took its lock nor ended within " << kWaitLimitMs / 1000 << " s";
        return false;
    }

    TTempFolder folder_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProgramProcess, ASecondStartOfTheSameFileEndsAndACopyElsewhereRuns) {
    const std::filesystem::path program = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    QProcess& first = Start(program);
    ASSERT_TRUE(HoldsItsLock(first, program)) << first.readAllStandardError().toStdString();

    WriteTextFile(folder_.Path() / "project.rzq", "a project path that is never opened");
    QProcess& second = Start(program, {QString::fromStdString((folder_.Path() / "project.rzq").string())});
    ASSERT_TRUE(second.waitForFinished(kWaitLimitMs)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy of the program at another path, with its machine hive, language libraries and their
    // record.
    const std::filesystem::path copy = folder_.Path() / "copy";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(program, copy / "QuelvoHelmquad");
    std::filesystem::copy_file(std::filesystem::path(QUELVO_BIN_DIR) / "machine.reg", copy / "machine.reg");
    std::filesystem::copy_file(std::filesystem::path(QUELVO_BIN_DIR) / kInstallationRecordName,
                               copy / kInstallationRecordName);
    for (const char* code : {"deu", "eng"})
        std::filesystem::copy_file(std::filesystem::path(QUELVO_BIN_DIR) /
                                       (std::string("QuelvoResources_") + code + ".so"),
                                   copy / (std::string("QuelvoResources_") + code + ".so"));
    QProcess& other = Start(copy / "QuelvoHelmquad");
    EXPECT_TRUE(HoldsItsLock(other, copy / "QuelvoHelmquad")) << other.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
