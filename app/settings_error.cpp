/*
 * Builds error texts: plain_error leaves fix empty, so with_fix adds nothing to it.
 */
#include "settings_error.hpp"

#include <cstring>

namespace tarn {

std::string SettingsError::with_fix() const { return fix.empty() ? detail : detail + "; to mend it, " + fix; }

SettingsError plain_error(const std::string& says) { return {.detail = says, .brief = says, .fix = {}}; }

std::string error_text(int error)
{
    std::string s = std::strerror(error);
    // Lower case lets the text stand in brackets inside a sentence.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z')
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

} // namespace tarn
