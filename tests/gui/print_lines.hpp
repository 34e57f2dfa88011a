#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace tarn::testing {

// A log for a failure, whole and one line each: QtTest cuts a failure's
// message at 1 KiB.
inline void print_lines(const char* heading, const QStringList& lines)
{
    std::fprintf(stderr, "%s\n", heading);
    for (const QString& line : lines)
        std::fprintf(stderr, "  %s\n", qPrintable(line));
}

} // namespace tarn::testing
