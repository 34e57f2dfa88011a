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

// Why an encoded hash cannot be used (not Argon2id, malformed, or a cost
// that would take unbounded memory or time to check), or empty when it can.
std::string hash_problem(std::string_view encoded);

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
