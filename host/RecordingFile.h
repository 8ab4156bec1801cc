// The file of a recorded game: what a replay needs to play it again to the same
// state, and nothing of the machine it was made on.
//
// Layout: the magic "PIREC\r\n\x1a", the format version (2 bytes, little end first),
// then blocks: a kind byte ('H' header, 'I' items, 'E' end), the payload's length
// (4 bytes), the payload, and a CRC-32 of kind, length and payload (4 bytes). One
// header block comes first and one end block last; item blocks between them carry
// the run in order. Numbers inside are LEB128 varints (signed ones zigzagged),
// floats their 4 bytes, texts a varint length and their bytes.
//
// Items: a frame of dt seconds (runs of equal steps are counted, not repeated; a
// step near the one before is written as the distance between their bits); an
// input (eng::InputEvent); an answer from outside the world (sign-in, a score
// report, a board shown, the three steps of a cloud exchange, the store's problem,
// the browser's). Inputs and answers come in the order they reached the game; those
// before a frame item happened before that frame ran, or during its run (a service
// answer delivered at its start, a question the game asked while it ran). The video
// services' events are written too; the local ones run in the world, so a replay
// plays them again and checks them against these.
//
// A recording is outside input: the reader checks every size, count and number and
// refuses a file that is cut short, altered, or of another format with the reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/World.h"
#include "platform/GamesService.h"

namespace host::rec {

inline constexpr std::string_view kMagic{"PIREC\r\n\x1a", 8};
inline constexpr uint16_t kFormatVersion = 1;

// Bounds of what a reader takes (a writer never comes near them).
inline constexpr size_t kMaxFileBytes = 1u << 30;
inline constexpr size_t kMaxBlockBytes = 16u << 20;
inline constexpr size_t kMaxTextBytes = 1u << 20;
inline constexpr size_t kMaxTables = 16;
inline constexpr size_t kMaxStoreKeys = 64;
inline constexpr size_t kMaxBoardEntries = 100000;
// The longest step a frame may take: the window clamps a player's to 0.1 s, a
// script's is 1/fps with fps at least 1.
inline constexpr float kMaxFrameSeconds = 1.0f;

// Where a balance table of the run came from, and a digest of its text.
struct TableDigest {
  std::string file;    // "xml_boss"
  std::string source;  // "documents" or "built-in"
  uint64_t digest = 0; // fnv1a64 of the text
  friend bool operator==(const TableDigest&, const TableDigest&) = default;
};

// A key of the store as the run found it: its value and the previous generation's.
struct StoredValue {
  std::string key;
  std::optional<std::string> value;
  std::optional<std::string> previous;
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

struct Header {
  std::string build;  // the game's version and the build's commit
  uint64_t seed = 0;
  int32_t fps = 0;  // a scripted run's frame rate; 0 for a player's real time
  bool noGamesService = false;
  bool fakeGames = false;
  std::vector<TableDigest> tables;
  std::vector<StoredValue> store;
};

struct Item {
  enum class Kind : uint8_t {
    Frame,         // dt, repeat
    Input,         // input
    SignIn,        // ok, status: 1 when signed in after it, text: player id, text2: display name
    Score,         // ok
    Scores,        // text: the board, entries
    CloudOpen,     // status, text: the game's name, number: played ms, text2: description
    CloudCommit,   // status
    CloudRead,     // status, bytes
    StoreProblem,  // text
    OpenUrl,       // ok
    Video,         // text: the event of the video services ("rewarded loaded", "placement finished")
    GamesProblem,  // text: why the games service keeps nothing of the player here (its profile)
  };
  Kind kind = Kind::Frame;
  float dt = 0;
  uint32_t repeat = 1;
  eng::InputEvent input;
  bool ok = false;
  uint8_t status = 0;  // plat::SavedGameStatus
  std::string text;
  std::string text2;
  int64_t number = 0;
  std::vector<uint8_t> bytes;
  std::vector<plat::LeaderboardEntry> entries;
};

struct End {
  uint64_t frames = 0;
  uint64_t stateHash = 0;
};

struct Recording {
  Header header;
  std::vector<Item> items;
  End end;
};

// What each block kind holds, for a writer that sends blocks as they fill.
[[nodiscard]] std::string fileStart();
[[nodiscard]] std::string headerBlock(const Header& h);
// Items encoded one after another, for an item block; `previousDt` is the step of
// the last frame encoded before (0 at the start), updated.
void encodeItem(const Item& item, float& previousDt, std::string& out);
[[nodiscard]] std::string itemsBlock(std::string_view encodedItems);
[[nodiscard]] std::string endBlock(const End& e);

// A whole file in one piece (tests).
[[nodiscard]] std::string encode(const Recording& r);

// Where a reader takes a file's bytes from, in order: fills `into` with up to `n`
// bytes and gives how many came (fewer only at the end of the file), or -1 with
// errno set when they cannot be read.
using ByteSource = std::function<std::ptrdiff_t(char* into, size_t n)>;

// Reads a recording from `source` a block at a time: the magic and the format are
// checked before anything else is read, and no more than a block is held besides
// what it decoded. Empty with the reason in `*why` as for decode(), or for a read
// that failed.
[[nodiscard]] std::optional<Recording> read(const ByteSource& source, std::string* why);

// Reads a whole file. Empty with the reason in `*why` for anything that is not one
// whole, unaltered recording of this format: a wrong magic, another format version,
// a block cut short or failing its checksum, an unknown kind, a size or count past
// its bound, a step or a point that is no finite number in range, a frame count in
// the end block that disagrees with the frames recorded.
[[nodiscard]] std::optional<Recording> decode(std::span<const uint8_t> file, std::string* why);

// Why a recording cannot be replayed on this build with these tables: the build
// differs, or a table (named, with where each one came from); empty when they agree.
[[nodiscard]] std::string mismatch(const Header& recorded, const Header& here);

}  // namespace host::rec
