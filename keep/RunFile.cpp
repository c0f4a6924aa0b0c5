// A recorded run: the level it was played on, the game's version, its difficulty, how it ended,
// and every frame's time and actions as the player gave them, in a compact binary file. Read with
// every count and value checked, so that a broken or hostile file is refused with a reason.
#include "keep/Keep.h"

#include <nettle/sha2.h>

#include <cmath>
#include <cstring>

namespace brelt {

namespace {

const char runMagic[8] = {'B', 'R', 'E', 'L', 'T', 'R', 'U', 'N'};
// 2: every file of the level hashed, not only its description file. 3: the files named by their
// SHA-256 digests (a 64-bit FNV-1a hash before, which an easier level can be made to match).
constexpr unsigned char runFormat = 3, firstRunFormat = 1;
// Limits no real run comes near: a day of frames at a thousand a second, a long path name.
constexpr std::uint64_t mostRunFrames = 100000000ull;
// A run holds at most this many frames for each second its frames last (a machine at ten times
// the fastest screens' rate), and this many more: more are no game anyone played, and would hold
// a replay for minutes.
constexpr std::uint64_t mostFramesPerSecond = 10000, framesBeyondTheirTime = 1000;
constexpr std::uint64_t longestRunText = 4096;
// No turn of a frame comes near this (radians): a flick across a wide screen at the highest
// sensitivity is a few tens.
constexpr float widestTurn = 1000.0f;

// What a frame holds besides its time, one bit each.
enum FrameBit : unsigned {
    // These positions are what the file holds, so moving one changes the meaning of runs already
    // written under the same runFormat.
    jumpBit = 1u << 0, fireBit = 1u << 1, sprintBit = 1u << 2, quitBit = 1u << 3, playAgainBit = 1u << 4,
    mapBit = 1u << 5, pauseBit = 1u << 6, focusLostBit = 1u << 7, clickBit = 1u << 8,
    // These three are no actions in themselves: each says that more follows the bits, in this
    // order: two floats for the move, two for the turn, one number for the toggles.
    moveBit = 1u << 9, turnBit = 1u << 10, toggleBit = 1u << 11,
};
// Bits 0 to 11, so 4095 at most; a further FrameBit needs this widened, or readRunFrame refuses
// its frames.
constexpr unsigned allFrameBits = (1u << 12) - 1;

// Pairs a flag with its bit, so that add and readRunFrame walk one table and agree on every
// action.
struct ActionBit {
    bool FrameActions::*flag;
    unsigned bit;
};
const ActionBit actionBits[] = {{&FrameActions::jump, jumpBit},           {&FrameActions::fire, fireBit},
                                {&FrameActions::sprint, sprintBit},       {&FrameActions::quit, quitBit},
                                {&FrameActions::playAgain, playAgainBit}, {&FrameActions::map, mapBit},
                                {&FrameActions::pause, pauseBit},         {&FrameActions::focusLost, focusLostBit},
                                {&FrameActions::click, clickBit}};
// A key's place here is its bit in the toggles number. There is no f6, so f7 is bit 5, and f1 with
// f7 makes 1 + 32 = 33. A key put in the middle would shift those after it.
bool FunctionKeys::* const toggleKeys[] = {&FunctionKeys::f1, &FunctionKeys::f2, &FunctionKeys::f3, &FunctionKeys::f4,
                                           &FunctionKeys::f5, &FunctionKeys::f7, &FunctionKeys::f8, &FunctionKeys::f9,
                                           &FunctionKeys::f10, &FunctionKeys::f11};

// Seven bits a byte, lowest first, the top bit set on all but the last. 300 becomes 0xac (44 with
// the top bit) and then 0x02; anything under 128 takes one byte.
void putNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Stores the bit pattern, so the float comes back exactly, and shifts it out lowest byte first, so
// the machine's byte order does not matter.
void putFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(char(bits >> (8 * i)));
}

// A fixed eight bytes, for hashes and the bits of a double: a value using all 64 bits would take
// ten in putNumber's form.
void putWord(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(char(value >> (8 * i)));
}

void putText(std::string& out, const std::string& text) {
    putNumber(out, text.size());
    out += text;
}

// Reading from a run's bytes: the first fault stops it with its reason.
bool fail(RunReader& in, const std::string& why) {
    // A later failure cannot replace the first reason. The constant false lets a caller fail and
    // return in one expression.
    if (in.fault.empty()) in.fault = why + " (at byte " + std::to_string(in.at) + ")";
    return false;
}

bool takeByte(RunReader& in, unsigned char& value) {
    if (in.at >= in.bytes.size()) return fail(in, "the file ends early");
    value = static_cast<unsigned char>(in.bytes[in.at++]);
    return true;
}

bool takeNumber(RunReader& in, std::uint64_t& value, std::uint64_t most) {
    value = 0;
    // Shifts of 0 to 63 allow ten bytes at most, so a run of bytes that all say "more follows"
    // still ends. 0xac 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0; shift < 64; shift += 7) {
        unsigned char b = 0;
        if (!takeByte(in, b)) return false;
        value |= std::uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return value <= most || fail(in, "a count or value too large");
    }
    return fail(in, "a number too long");
}

bool takeWord(RunReader& in, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned char b = 0;
        if (!takeByte(in, b)) return false;
        value |= std::uint64_t(b) << (8 * i);
    }
    return true;
}

template <std::size_t count>
bool takeDigests(RunReader& in, std::array<FileDigest, count>& digests) {
    for (FileDigest& digest : digests) {
        if (in.bytes.size() - in.at < digest.size()) return fail(in, "the file ends early");
        std::memcpy(digest.data(), in.bytes.data() + in.at, digest.size());
        in.at += digest.size();
    }
    return true;
}

bool takeReal(RunReader& in, float& value, float most) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char b = 0;
        if (!takeByte(in, b)) return false;
        bits |= std::uint32_t(b) << (8 * i);
    }
    std::memcpy(&value, &bits, sizeof value);
    // The limit counts for both signs and includes itself: with 1 as the most, -1 and 1 pass,
    // while 1.5 and NaN fail.
    return (std::isfinite(value) && std::fabs(value) <= most) || fail(in, "a value out of range");
}

bool takeText(RunReader& in, std::string& value) {
    std::uint64_t size = 0;
    if (!takeNumber(in, size, longestRunText)) return false;
    // Must come before substr, which would quietly give a shorter text, after which `at` would
    // stand past the end.
    if (in.bytes.size() - in.at < size) return fail(in, "the file ends early");
    value = in.bytes.substr(in.at, size_t(size));
    in.at += size_t(size);
    return true;
}

} // namespace

FileDigest bytesDigest(const std::string& bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    FileDigest digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

std::string digestText(const FileDigest& digest) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 15]);
    }
    return text;
}

// Clears only the frames and their count; the version, place and ending stay as they were.
void RunRecording::start(std::size_t framesAhead) {
    frames.clear();
    frames.reserve(framesAhead * 4); // a frame takes a few bytes: room for as many without growing
    frameCount = 0;
}

// Writes the time, the bits, and then only the parts whose bit is set. A frame of 16667
// microseconds with nothing pressed takes three bytes for the time and one for the bits.
void RunRecording::add(std::uint32_t microseconds, const FrameActions& actions) {
    unsigned bits = 0;
    for (const ActionBit& a : actionBits)
        if (actions.*a.flag) bits |= a.bit;
    // One bit covers both numbers, so a step straight to the right writes a zero for forward as
    // well.
    if (actions.moveForward != 0.0f || actions.moveRight != 0.0f) bits |= moveBit;
    if (actions.turn != glm::vec2(0.0f)) bits |= turnBit;
    unsigned toggles = 0;
    for (size_t i = 0; i < std::size(toggleKeys); ++i)
        if (actions.toggles.*toggleKeys[i]) toggles |= 1u << i;
    if (toggles) bits |= toggleBit;
    putNumber(frames, microseconds);
    putNumber(frames, bits);
    if (bits & moveBit) {
        putFloat(frames, actions.moveForward);
        putFloat(frames, actions.moveRight);
    }
    if (bits & turnBit) {
        putFloat(frames, actions.turn.x);
        putFloat(frames, actions.turn.y);
    }
    if (bits & toggleBit) putNumber(frames, toggles);
    ++frameCount;
}

std::string RunRecording::fileBytes() const {
    std::string out(runMagic, sizeof runMagic);
    out.push_back(char(runFormat));
    putText(out, version);
    out.push_back(char(place.kind));
    putWord(out, place.seed);
    putNumber(out, std::uint64_t(place.step));
    for (const FileDigest& digest : place.digests) out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    putText(out, place.file);
    out.push_back(char(difficulty));
    out.push_back(char(end));
    out.push_back(char(cause));
    std::uint64_t secondsBits;
    std::memcpy(&secondsBits, &seconds, sizeof secondsBits);
    putWord(out, secondsBits);
    putNumber(out, frameCount);
    return out + frames;
}

std::string readRun(const std::string& bytes, RunRecording& run) {
    RunReader in{bytes};
    run = RunRecording{};
    if (bytes.size() < sizeof runMagic || bytes.compare(0, sizeof runMagic, runMagic, sizeof runMagic) != 0)
        return "not a recorded run of B.R;E.L.T.";
    in.at = sizeof runMagic;
    unsigned char format = 0, kind = 0, difficulty = 0, end = 0, cause = 0;
    std::uint64_t step = 0, secondsBits = 0;
    if (!takeByte(in, format)) return in.fault;
    if (format >= firstRunFormat && format < runFormat)
        return "recorded by an older version of the game, which named the level's files by a weaker hash "
               "(run format " + std::to_string(format) + "; this version reads format " + std::to_string(runFormat) + ")";
    if (format != runFormat) return "a recorded run of another format (" + std::to_string(format) + ")";
    if (!takeText(in, run.version) || !takeByte(in, kind) || !takeWord(in, run.place.seed) ||
        !takeNumber(in, step, 1000000) || !takeDigests(in, run.place.digests) || !takeText(in, run.place.file) ||
        !takeByte(in, difficulty) || !takeByte(in, end) || !takeByte(in, cause) || !takeWord(in, secondsBits) ||
        !takeNumber(in, run.frameCount, mostRunFrames))
        return in.fault;
    if (kind > unsigned(RunPlace::Kind::File)) return "an unknown kind of level (" + std::to_string(kind) + ")";
    if (difficulty > unsigned(Difficulty::Relentless)) return "an unknown difficulty";
    if (end != unsigned(GamePhase::Won) && end != unsigned(GamePhase::Lost)) return "an unknown end";
    if (cause > unsigned(LossCause::Enemies)) return "an unknown cause of a loss";
    run.place.kind = RunPlace::Kind(kind);
    run.place.step = int(step);
    run.difficulty = Difficulty(difficulty);
    run.end = GamePhase(end);
    run.cause = LossCause(cause);
    std::memcpy(&run.seconds, &secondsBits, sizeof run.seconds);
    if (!std::isfinite(run.seconds) || run.seconds < 0.0) return "a time out of range";
    // Every frame is read once here, so that playing it back meets no fault.
    run.frames = bytes.substr(in.at);
    RunReader frames{run.frames};
    RunFrame frame;
    std::uint64_t lasting = 0; // microseconds of the frames read
    for (std::uint64_t i = 0; i < run.frameCount; ++i) {
        if (!readRunFrame(frames, frame)) return "frame " + std::to_string(i + 1) + ": " + frames.fault;
        lasting += frame.microseconds;
        if (i > framesBeyondTheirTime + lasting * mostFramesPerSecond / 1000000)
            return "more frames than its time can hold (" + std::to_string(i + 1) + " in " +
                   std::to_string(lasting / 1000) + " ms; at most " + std::to_string(mostFramesPerSecond) + " a second)";
        if (frame.microseconds > longestFrameMicroseconds)
            return "frame " + std::to_string(i + 1) + " lasts " + std::to_string(frame.microseconds) +
                   " microseconds, longer than the physics world steps in one frame (" +
                   std::to_string(longestFrameMicroseconds) + ")";
    }
    if (frames.at != run.frames.size()) return "bytes after the last frame";
    return "";
}

// The end of the bytes is a fault like any other, so a caller must count frames by frameCount. The
// time is held only to 32 bits here; the longest frame is readRun's check.
bool readRunFrame(RunReader& in, RunFrame& frame) {
    std::uint64_t microseconds = 0, bits = 0, toggles = 0;
    if (!takeNumber(in, microseconds, UINT32_MAX) || !takeNumber(in, bits, allFrameBits)) return false;
    // Emptied so that parts the bits leave out read as defaults, not as the frame before.
    frame = RunFrame{};
    frame.microseconds = std::uint32_t(microseconds);
    for (const ActionBit& a : actionBits) frame.actions.*a.flag = (bits & a.bit) != 0;
    if ((bits & moveBit) && !(takeReal(in, frame.actions.moveForward, 1.0f) && takeReal(in, frame.actions.moveRight, 1.0f)))
        return false;
    if ((bits & turnBit) &&
        !(takeReal(in, frame.actions.turn.x, widestTurn) && takeReal(in, frame.actions.turn.y, widestTurn)))
        return false;
    if (bits & toggleBit) {
        // Ten keys allow 1023 at most, so a bit without a key is refused.
        if (!takeNumber(in, toggles, (1u << std::size(toggleKeys)) - 1)) return false;
        for (size_t i = 0; i < std::size(toggleKeys); ++i) frame.actions.toggles.*toggleKeys[i] = (toggles >> i) & 1;
    }
    return true;
}

} // namespace brelt
