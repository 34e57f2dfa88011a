#include "password_hash.hpp"

#include <sodium.h>

#include <charconv>
#include <cstdint>

namespace tarn {

namespace {

// What tarn-passwd writes: OWASP's minimum for Argon2id.
constexpr std::uint64_t kInteractiveMemoryKiB = std::uint64_t{19} * 1024;
constexpr std::uint64_t kInteractivePasses = 2;

// Up to four times what tarn-passwd writes: room for a hash made by hand at a
// higher cost, while a check still takes well under a second. A planted
// hash with a higher cost would freeze the login window instead.
constexpr std::uint64_t kMaxMemoryKiB = 4 * kInteractiveMemoryKiB;
constexpr std::uint64_t kMaxPasses = 4 * kInteractivePasses;

bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads "<key>=<digits>" at the front of `s` and moves past it.
bool take_number(std::string_view& s, std::string_view key, std::uint64_t& value)
{
    if (!s.starts_with(key))
        return false;
    s.remove_prefix(key.size());
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end == s.data())
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return true;
}

} // namespace

std::optional<std::string> hash_password(std::string_view password, HashCost cost)
{
    if (!sodium_ready())
        return std::nullopt;
    const bool minimum = cost == HashCost::Minimum;
    const unsigned long long passes = minimum ? crypto_pwhash_OPSLIMIT_MIN : kInteractivePasses;
    const std::size_t memory = minimum ? crypto_pwhash_MEMLIMIT_MIN : std::size_t{kInteractiveMemoryKiB} * 1024;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), passes, memory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

std::string hash_problem(std::string_view encoded)
{
    std::string_view s = encoded;
    if (encoded.empty())
        return "it is empty";
    if (!s.starts_with("$argon2id$"))
        return "it is not an Argon2id hash";
    s.remove_prefix(10);
    std::uint64_t version = 0, memory = 0, passes = 0, lanes = 0;
    if (!take_number(s, "v=", version) || !s.starts_with("$m="))
        return "its parameters are malformed";
    s.remove_prefix(1);
    if (!take_number(s, "m=", memory) || !s.starts_with(",") || (s.remove_prefix(1), !take_number(s, "t=", passes)) ||
        !s.starts_with(",") || (s.remove_prefix(1), !take_number(s, "p=", lanes)) || !s.starts_with("$"))
        return "its parameters are malformed";
    if (memory > kMaxMemoryKiB || passes > kMaxPasses || passes == 0 || lanes != 1)
        return "its cost parameters are out of range";
    if (encoded.size() >= crypto_pwhash_STRBYTES)
        return "it is too long";
    // The salt and digest, which libsodium decodes without hashing anything.
    if (!sodium_ready())
        return "the password library could not start";
    const std::string terminated(encoded);
    if (crypto_pwhash_argon2id_str_needs_rehash(terminated.c_str(), crypto_pwhash_OPSLIMIT_MIN,
                                                crypto_pwhash_MEMLIMIT_MIN) < 0)
        return "it is not a valid Argon2id hash";
    return {};
}

std::string cannot_be_used(std::string_view source, std::string_view why, std::string_view fix)
{
    std::string message = "The stored password";
    if (!source.empty())
        message += " in " + std::string(source);
    message += " cannot be used: " + std::string(why) + ". No password is accepted until ";
    message += fix.empty() ? "a new one is set with tarn-passwd" : "it is mended: " + std::string(fix);
    return message + ".";
}

std::string cannot_be_used_briefly(std::string_view why, bool needs_mending)
{
    return "The stored password cannot be used: " + std::string(why) + ". No password is accepted until " +
           (needs_mending ? "it is mended: the log on standard error says how, and tarn-passwd --help where"
                          : "a new one is set with tarn-passwd") +
           ".";
}

HashedPasswordVerifier::HashedPasswordVerifier(std::string encoded_hash, std::string source)
    : hash_(std::move(encoded_hash)), source_(std::move(source))
{
}

PasswordCheck HashedPasswordVerifier::check(std::string_view typed)
{
    if (const std::string why = hash_problem(hash_); !why.empty())
        return {.verdict = PasswordVerdict::Unusable, .problem = cannot_be_used(source_, why)};
    // A hash that parses but is still corrupt fails verification, which is
    // the safe outcome: the password is refused.
    const bool match = crypto_pwhash_str_verify(hash_.c_str(), typed.data(), typed.size()) == 0;
    return {.verdict = match ? PasswordVerdict::Accepted : PasswordVerdict::Rejected, .problem = {}};
}

} // namespace tarn
