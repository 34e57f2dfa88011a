#pragma once

#include "runtime/password_verifier.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Argon2id through libsodium. Interactive is OWASP's minimum (19 MiB, two
// passes); Minimum is libsodium's floor, for tests only.
enum class HashCost { Interactive, Minimum };

// An encoded hash string, or nothing when libsodium cannot run.
std::optional<std::string> hash_password(std::string_view password, HashCost cost);

// Why an encoded hash cannot be used (not Argon2id, malformed, a salt or
// digest that does not decode, or a cost far above what tarn-passwd writes,
// which would freeze the login), or empty when it can.
std::string hash_problem(std::string_view encoded);

// The one message for a stored password that cannot be used: where it is
// (when known), why, and what mends it (by default, setting a new one).
std::string cannot_be_used(std::string_view source, std::string_view why, std::string_view fix = {});

// The same for whoever stands at the login: why, without where, whose or
// how; when a new password is not enough, it points to the log and to
// tarn-passwd --help.
std::string cannot_be_used_briefly(std::string_view why, bool needs_mending);

// Checks typed passwords against one stored hash: the typed bytes exactly,
// no trimming, no case folding. A stored hash that is damaged refuses every
// password and says why, naming where it came from.
class HashedPasswordVerifier final : public PasswordVerifier {
public:
    HashedPasswordVerifier(std::string encoded_hash, std::string source);
    PasswordCheck check(std::string_view typed) override;

private:
    std::string hash_;
    std::string source_;
};

} // namespace tarn
