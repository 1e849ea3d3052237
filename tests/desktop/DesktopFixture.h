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

    // The program's window whose place on screen is at, once the window manager has put it there.
    quint64 WindowAt(QPoint at, int windows = 1) {
        quint64 found = 0;
        WaitUntil([&] {
            for (quint64 window : program->WaitForWindows(windows))
                if (const auto g = display->Geometry(window); g && g->topLeft() == at)
                    found = window;
            return found != 0;
        });
        return found;
    }

    // The place written, once both keys no longer hold the spelling with a leading zero that the
    // test stored and the program never writes.
    std::optional<QPoint> Written(const QString& section, QPoint before) {
        std::optional<QString> top;
        std::optional<QString> left;
        const bool both = WaitUntil([&] {
            top = program->ListValue(section, "Top");
            left = program->ListValue(section, "Left");
            return top && left && *top != "0" + QString::number(before.y()) &&
                   *left != "0" + QString::number(before.x());
        });
        if (!both)
            return std::nullopt;
        return QPoint(left->toInt(), top->toInt());
    }

    // A screen pixel once it shows as wanted; the last one seen otherwise.
    QRgb PixelOnceNear(QPoint at, QColor wanted, int timeoutMs = 20000) {
        QRgb seen = 0;
        WaitUntil(
            [&] {
                const QImage shot = display->Screenshot();
                if (shot.isNull())
                    return false;
                seen = shot.pixel(at);
                return Near(seen, wanted);
            },
            timeoutMs);
        return seen;
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Glimmora> program;
};

} // namespace desktoptest
