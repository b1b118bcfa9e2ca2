// The fingerprint of a data set: a 128-bit digest of the bytes of its
// tables, so that two processes can tell whether they would load the same
// data. Only contents count (not paths, times or inodes): identical copies
// in different folders have one fingerprint, and any changed byte changes
// it. The digest guards against accidents (a rebuilt table, a half-replaced
// folder, another program's files), not against a process of the same user,
// which can write the shared tables directly anyway.
//
// What a folder's fingerprint covers, in this order: every fixed table that
// is present (AllFileInfo, CityCode, CountryCode, ProvinceAndCity,
// CountryName, CompanyAndCard), then every handset table present by
// ascending prefix, each given to AddTable with its tag (FixedTableTag or
// HandSetTableTag) and its whole contents. The library and the data tool
// both follow it, so that an update folder can name the base it was made
// for by that base's fingerprint. Header only: the data tool shares no code
// of the library beyond such definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace whereabouts {

struct Fingerprint {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// Tags of tables: a fixed table by its file index (0, 2 to 6), a handset
// table by 100 plus its two-digit prefix.
constexpr std::uint32_t FixedTableTag(int fileIndex) { return static_cast<std::uint32_t>(fileIndex); }
constexpr std::uint32_t HandSetTableTag(int prefix) { return 100u + static_cast<std::uint32_t>(prefix); }

// Streams bytes into a digest: four 64-bit lanes over 32-byte stripes, each
// word multiplied in and rotated, then the lanes folded into two halves
// that each pass through a final mix. Allocates nothing.
class FingerprintHasher {
public:
    FingerprintHasher() { Reset(); }

    void Reset() {
        Lane_[0] = Seed + Prime1 + Prime2;
        Lane_[1] = Seed + Prime2;
        Lane_[2] = Seed;
        Lane_[3] = Seed - Prime1;
        Pending_ = 0;
        Total_ = 0;
    }

    // Begins a table: its tag and size go into the digest before its bytes,
    // so that tables cannot run into each other.
    void BeginTable(std::uint32_t tag, std::uint32_t size) {
        std::uint8_t head[8];
        std::memcpy(head, &tag, 4);
        std::memcpy(head + 4, &size, 4);
        Add(head, sizeof head);
    }

    // One table whole: BeginTable, then its bytes.
    void AddTable(std::uint32_t tag, const void* bytes, std::uint32_t size) {
        BeginTable(tag, size);
        Add(bytes, size);
    }

    void Add(const void* bytes, std::size_t n) {
        if (n == 0) return;  // an empty table may come with no buffer at all
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        Total_ += n;
        if (Pending_ != 0) {
            const std::size_t take = n < Stripe - Pending_ ? n : Stripe - Pending_;
            std::memcpy(Buffer_ + Pending_, p, take);
            Pending_ += take;
            p += take;
            n -= take;
            if (Pending_ < Stripe) return;
            Consume(Buffer_);
            Pending_ = 0;
        }
        for (; n >= Stripe; p += Stripe, n -= Stripe) Consume(p);
        if (n != 0) {
            std::memcpy(Buffer_, p, n);
            Pending_ = n;
        }
    }

    Fingerprint Finish() const {
        std::uint64_t lane[4] = {Lane_[0], Lane_[1], Lane_[2], Lane_[3]};
        // The tail: the pending bytes, zero-padded, and the total length.
        std::uint8_t last[Stripe] = {};
        std::memcpy(last, Buffer_, Pending_);
        for (int i = 0; i < 4; ++i) lane[i] = Round(lane[i], Word(last + 8 * i));
        const std::uint64_t length = Total_ * Prime5;
        Fingerprint digest;
        digest.High = Mix(Rotate(lane[0], 1) + Rotate(lane[1], 7) + Rotate(lane[2], 12) +
                          Rotate(lane[3], 18) + length);
        digest.Low = Mix((lane[0] ^ Rotate(lane[2], 29)) + (lane[1] ^ Rotate(lane[3], 37)) +
                         Prime4 - length);
        return digest;
    }

private:
    static constexpr std::size_t Stripe = 32;
    static constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ull;
    static constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ull;
    static constexpr std::uint64_t Seed = 0x5748455245414254ull;  // "WHEREABT"

    static std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static std::uint64_t Word(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);  // the data files are little-endian, and so are the hosts
        return w;
    }
    static std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
        return Rotate(lane + word * Prime2, 31) * Prime1;
    }
    static std::uint64_t Mix(std::uint64_t x) {
        x ^= x >> 33;
        x *= Prime2;
        x ^= x >> 29;
        x *= Prime4;
        x ^= x >> 32;
        return x;
    }
    void Consume(const std::uint8_t* stripe) {
        for (int i = 0; i < 4; ++i) Lane_[i] = Round(Lane_[i], Word(stripe + 8 * i));
    }

    std::uint64_t Lane_[4];
    std::uint8_t Buffer_[Stripe];
    std::size_t Pending_;
    std::uint64_t Total_;
};

// The fingerprint as 32 lowercase hex digits and a NUL, High first: the form
// that section names and the folder information file use.
inline void FingerprintText(const Fingerprint& fingerprint, char (&text)[33]) {
    static const char Digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        text[i] = Digits[(fingerprint.High >> (60 - 4 * i)) & 0xF];
        text[16 + i] = Digits[(fingerprint.Low >> (60 - 4 * i)) & 0xF];
    }
    text[32] = 0;
}

// Reads 32 hex digits (either case) as FingerprintText writes them.
inline bool ParseFingerprintText(const char* text, std::size_t n, Fingerprint* fingerprint) {
    if (n != 32) return false;
    std::uint64_t half[2] = {0, 0};
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        unsigned v;
        if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        half[i / 16] = (half[i / 16] << 4) | v;
    }
    fingerprint->High = half[0];
    fingerprint->Low = half[1];
    return true;
}

}  // namespace whereabouts
