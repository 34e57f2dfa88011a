#pragma once

#include <string.h> // explicit_bzero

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

// Overwrites a string's whole buffer, spare capacity included, in a way the
// compiler may not drop as a dead store.
inline void wipe(std::string& secret)
{
    ::explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}

// A typed password while it is needed; wiped, not just freed, at the end of
// its scope. Never copied, so no unwiped copy can exist.
class TypedPassword {
public:
    explicit TypedPassword(std::string text) : text_(std::move(text)) {}
    ~TypedPassword() { wipe(text_); }
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;

    std::string_view view() const { return text_; }

private:
    std::string text_;
};

} // namespace tarn
