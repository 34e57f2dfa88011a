#pragma once

// Descriptions hold their texts as UTF-8; the toolkit wants QString.

#include <QString>

#include <string_view>

namespace tarn::qt {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace tarn::qt
