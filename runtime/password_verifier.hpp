#pragma once

#include <string>
#include <string_view>

namespace tarn {

enum class PasswordVerdict { Accepted, Rejected, Unusable };

struct PasswordCheck {
    PasswordVerdict verdict = PasswordVerdict::Rejected;
    std::string problem; // why the stored password cannot be used, for Unusable
};

// Decides whether a typed password (its exact UTF-8 bytes) opens the console.
class PasswordVerifier {
public:
    virtual ~PasswordVerifier() = default;
    virtual PasswordCheck check(std::string_view typed) = 0;
};

} // namespace tarn
