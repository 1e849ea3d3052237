#pragma once

#include "Desktop.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << " x " << s.height();
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace desktoptest {

// A test on a desktop of its own: display, window manager and compositor up, the program's folders
// made, the program not yet started. Skipped only where the desktop's tools are missing.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QStringList missing = MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no real desktop here, missing: " << missing.join(", ").toStdString();
        ASSERT_TRUE(QFileInfo(Glimmora::ProgramPath()).isExecutable())
            << "the program is not built: " << Glimmora::ProgramPath().toStdString();
        display = std::make_unique<Display>();
        QString error;
        ASSERT_TRUE(display->Start(&error)) << error.toStdString();
        program = std::make_unique<Glimmora>(*display);
    }
    void TearDown() override {
        if (program && HasFailure())
            std::cerr << "program output:\n" << program->Output().toStdString() << std::endl;
        program.reset();
        display.reset();
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Glimmora> program;
};

} // namespace desktoptest
