/*
 * Keeps the records of items the program makes beside a user's files, and reads the disk facts
 * used to judge those items later. RecordText turns a Record into lines ending in a checksummed
 * end line, and ParseRecord reads that form back along with three older layouts. WriteRecord
 * creates each record under an unfinished name, locks it with flock and renames it into place;
 * RewriteRecord then overwrites it in place. A Heartbeat thread touches the time of every kept
 * descriptor, so a later sweep can tell when its run was last alive. A kept descriptor must be
 * released through CloseRecord, so that touching stops before its number can be reused.
 */
#include "framework/core/ItemRecords.h"

#include "framework/core/RegularFile.h"
#include "framework/core/StandardFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace fw::items {

// Nonzero makes LockRecord fail with this errno instead of locking.
std::atomic<int> g_lockFailure{0};
// At -1 owners are reported as the disk gives them; any value from 0 up becomes the owner
// ReportedOwner returns and makes FactsOf say owners are not told.
std::atomic<long long> g_diskOwner{-1};

namespace {

constexpr const char* kRecordFolder = "maravel-items";
constexpr std::string_view kRecordPrefix = "r-";
// A record is created as its id plus this suffix and renamed to the bare id only once it is
// written and locked, so a leftover with this suffix was never complete.
constexpr std::string_view kUnfinished = ".new";
constexpr std::string_view kHeadV1 = "maravel-item 1";
constexpr std::string_view kHeadV2 = "maravel-item 2";
constexpr std::string_view kHeadV3 = "maravel-item 3";
// The only head written besides the third one (written when a Record asks for version 3); the
// first two heads are only read.
constexpr std::string_view kHead = "maravel-item 4";
// In versions 3 and 4 this word is followed by the checksum; in versions 1 and 2 it stands alone.
constexpr std::string_view kEnd = "fin";
constexpr std::size_t kLongestRecord = 64 * 1024;
// Room for the handle bytes name_to_handle_at may write; stored with a 4-byte type, at most 132
// bytes, which is 264 hex digits and fits ReadIdentity's 299-character buffer.
constexpr std::size_t kLongestHandle = 128;

// Two lowercase digits per byte, high nibble first: byte 0x1f gives "1f".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Rejects odd lengths and any digit outside 0-9 and a-f (uppercase included), so only Hex's own
// output reads back.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// A field that may be empty, on a line of its own: "-" for nothing.
std::string Field(std::string_view bytes) { return bytes.empty() ? "-" : Hex(bytes); }
// "-" reads as empty, while an empty word reads as malformed: the two cases stay apart.
std::optional<std::string> FromField(std::string_view text) {
  if (text == "-") return std::string();
  if (text.empty()) return std::nullopt;
  return FromHex(text);
}

// FNV-1a: a record torn by a power cut in the middle of its rewrite does not read as whole.
std::string Sum(std::string_view text) {
  // FNV-1a's 64-bit offset basis and prime; the sum is printed as 16 zero-padded hex digits.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Six space-separated words: device, inode, birth flag, birth seconds, birth nanoseconds, handle
// field; the handle is "-" when absent, so the line always has six words.
std::string IdentityText(const ItemIdentity& id) {
  return std::to_string(id.device) + " " + std::to_string(id.inode) + " " + (id.hasBirth ? "1" : "0") + " " +
         std::to_string(id.birthSeconds) + " " + std::to_string(id.birthNanoseconds) + " " + Field(id.handle);
}

// %n stores how many characters the six words took, so `extra` is read as one more integer after
// them (the folder flag on the item line).
bool ReadIdentity(const char* text, ItemIdentity& id, int* extra = nullptr) {
  unsigned long long dev = 0, ino = 0;
  int birth = 0;
  char handle[300] = {};
  int consumed = 0;
  if (std::sscanf(text, "%llu %llu %d %lld %ld %299s%n", &dev, &ino, &birth, &id.birthSeconds, &id.birthNanoseconds,
                  handle, &consumed) != 6)
    return false;
  const auto h = FromField(handle);
  if (!h || (birth != 0 && birth != 1)) return false;
  id.device = static_cast<dev_t>(dev);
  id.inode = static_cast<ino_t>(ino);
  id.hasBirth = birth == 1;
  id.handle = *h;
  if (extra) {
    const char* rest = text + consumed;
    if (std::sscanf(rest, "%d", extra) != 1) return false;
  }
  return true;
}

// Accepts "" or a dot followed by 1 to 32 bytes containing no dot, slash or NUL: ".jpg" passes,
// ".tar.gz" fails on its second dot, and "." fails as too short.
bool ValidSuffix(std::string_view suffix) {
  if (suffix.empty()) return true;
  if (suffix.front() != '.' || suffix.size() < 2 || suffix.size() > 33) return false;
  return suffix.substr(1).find_first_of(std::string_view("./\0", 3)) == std::string_view::npos;
}

Stamp StampOf(const statx_timestamp& t) { return Stamp{t.tv_sec, static_cast<long>(t.tv_nsec)}; }

}  // namespace

// Read from the realtime clock, the clock that file times are kept on.
Stamp Now() {
  timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return Stamp{ts.tv_sec, ts.tv_nsec};
}

// The latest of modification, status change and, when known, birth.
Stamp Entry::Newest() const {
  Stamp newest = modified < changed ? changed : modified;
  if (birth && newest < *birth) newest = *birth;
  return newest;
}

Stamp Entry::Oldest() const {
  Stamp oldest = modified < changed ? modified : changed;
  if (birth && *birth < oldest) oldest = *birth;
  return oldest;
}

// AT_SYMLINK_NOFOLLOW makes a link describe itself. An empty name with AT_EMPTY_PATH describes
// dirfd's own file. Birth time is taken only when stx_mask shows the file system filled it in.
std::optional<Entry> EntryAt(int dirfd, const std::string& name, bool handle) {
  struct statx sx {};
  const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | (name.empty() ? AT_EMPTY_PATH : 0);
  if (::statx(dirfd, name.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
  Entry e;
  e.type = S_ISDIR(sx.stx_mode) ? Entry::Type::Folder : S_ISREG(sx.stx_mode) ? Entry::Type::File : Entry::Type::Other;
  // Built from major and minor numbers, so it compares with dev_t values.
  e.id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  e.id.inode = sx.stx_ino;
  if (sx.stx_mask & STATX_BTIME) {
    e.id.hasBirth = true;
    e.id.birthSeconds = sx.stx_btime.tv_sec;
    e.id.birthNanoseconds = sx.stx_btime.tv_nsec;
    e.birth = StampOf(sx.stx_btime);
  }
  e.owner = sx.stx_uid;
  // Includes the setuid, setgid and sticky bits along with the rwx bits.
  e.permissions = sx.stx_mode & 07777;
  e.modified = StampOf(sx.stx_mtime);
  e.changed = StampOf(sx.stx_ctime);
  // Without the time it was made, only the file system's handle tells this item from one that
  // takes its number later (the handle holds a generation that changes then).
  if (handle && !e.id.hasBirth && e.type != Entry::Type::Other) {
    struct {
      file_handle head;
      unsigned char bytes[kLongestHandle];
    } fh {};
    // handle_bytes goes in as the buffer's capacity and comes back as the handle's real size; the
    // bytes array directly follows the header to receive them.
    fh.head.handle_bytes = kLongestHandle;
    int mount = 0;
    if (::name_to_handle_at(dirfd, name.c_str(), &fh.head, &mount, name.empty() ? AT_EMPTY_PATH : 0) == 0 &&
        fh.head.handle_bytes <= kLongestHandle) {
      // The handle type comes first, so handles of different types never compare equal. The handle
      // stays empty when the call fails, and then the identity is not Lasting.
      const std::int32_t type = fh.head.handle_type;
      e.id.handle.assign(reinterpret_cast<const char*>(&type), sizeof type);
      e.id.handle.append(reinterpret_cast<const char*>(fh.bytes), fh.head.handle_bytes);
    }
  }
  return e;
}

std::optional<ItemIdentity> IdentityAt(int dirfd, const std::string& name) {
  const auto e = EntryAt(dirfd, name);
  if (!e) return std::nullopt;
  return e->id;
}

// `flags` is passed to unlinkat, so AT_REMOVEDIR removes a folder. False when nothing is there,
// when something else is there, or when the unlink fails.
bool UnlinkIfSame(int dir, const std::string& name, const ItemIdentity& id, int flags) {
  const auto here = IdentityAt(dir, name);
  return here && *here == id && ::unlinkat(dir, name.c_str(), flags) == 0;
}

// Owners are untold on the listed FUSE, FAT, exFAT, NTFS and SMB types. Identity is unstable on
// FUSE, SMB and NFS, so NFS still tells owners. When fstatfs fails, identity counts as unstable
// while owners stay told.
DiskFacts FactsOf(int fd) {
  constexpr long kFuse = 0x65735546, kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs3 = 0x7366746e, kNtfs = 0x5346544e,
                 kCifs = static_cast<long>(0xFF534D42), kSmb2 = static_cast<long>(0xFE534D42), kSmb = 0x517B,
                 kNfs = 0x6969;
  DiskFacts facts;
  struct statfs sf {};
  if (::fstatfs(fd, &sf) == 0) {
    const long type = static_cast<long>(sf.f_type);
    facts.ownersTold = type != kFuse && type != kMsdos && type != kExfat && type != kNtfs3 && type != kNtfs &&
                       type != kCifs && type != kSmb2 && type != kSmb;
    facts.stableIdentity = type != kFuse && type != kCifs && type != kSmb2 && type != kSmb && type != kNfs;
  } else {
    facts.stableIdentity = false;
  }
  if (g_diskOwner.load() >= 0) facts.ownersTold = false;
  return facts;
}

uid_t ReportedOwner(uid_t owner) {
  const long long simulated = g_diskOwner.load();
  return simulated >= 0 ? static_cast<uid_t>(simulated) : owner;
}

// A birth time or a non-empty handle; device and inode alone do not last.
bool Lasting(const ItemIdentity& id) { return id.hasBirth || !id.handle.empty(); }

// Device and inode must match. With a recorded birth, the birth must match to the nanosecond and
// the handle is ignored. Without one, an equal non-empty handle is needed, so an identity with
// neither is never proven.
bool ProvenSame(const ItemIdentity& recorded, const ItemIdentity& now) {
  if (recorded.device != now.device || recorded.inode != now.inode) return false;
  if (recorded.hasBirth) {
    if (!now.hasBirth || recorded.birthSeconds != now.birthSeconds ||
        recorded.birthNanoseconds != now.birthNanoseconds)
      return false;
    return true;
  }
  return !recorded.handle.empty() && recorded.handle == now.handle;
}

namespace {

// The visible work a run shows beside a user's folder: "<base> (<label>)", then "<base> (<label>
// 2)"... up to 99, holding an item named `base`.
struct VisibleWork {
  std::string_view base;
  std::string_view label;
};
// Both works share the base "dvd_video" and differ only in label.
constexpr std::array<VisibleWork, 2> kVisibleWork = {{{"dvd_video", "en cours"}, {"dvd_video", "image en cours"}}};
constexpr std::string_view kMarker = ".maravel-";
constexpr std::size_t kHiddenLetters = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Loops until all bytes arrive, retrying EINTR. Each byte becomes one of kLetters' 62 characters
// by remainder.
std::string RandomLetters(std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::getrandom(bytes.data() + got, length - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  std::string out;
  for (char b : bytes) out += kLetters[static_cast<unsigned char>(b) % kLetters.size()];
  return out;
}

}  // namespace

std::string NewHiddenName() { return std::string(kMarker) + RandomLetters(kHiddenLetters); }

// True only for exactly six characters from kLetters after the marker, the form NewHiddenName
// makes.
bool IsHiddenName(std::string_view name) {
  return name.size() == kMarker.size() + kHiddenLetters && name.starts_with(kMarker) &&
         name.substr(kMarker.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

// Empty unless base and label match an entry. A match gives 99 names: "dvd_video (en cours)", then
// "dvd_video (en cours 2)" up to "dvd_video (en cours 99)".
std::vector<std::string> WorkNamesFor(std::string_view base, std::string_view label) {
  std::vector<std::string> names;
  for (const VisibleWork& w : kVisibleWork) {
    if (w.base != base || w.label != label) continue;
    for (int i = 1; i < 100; ++i)
      names.push_back(std::string(base) + " (" + std::string(label) + (i > 1 ? " " + std::to_string(i) : "") + ")");
  }
  return names;
}

// Accepts exactly the names WorkNamesFor can give. After the head comes either nothing or a space
// and one or two digits, not starting with 0, worth 2 or more. " 7" passes; " 07", " 1" and " 100"
// fail.
bool OwnHolderName(std::string_view name) {
  if (IsHiddenName(name)) return true;
  for (const VisibleWork& w : kVisibleWork) {
    const std::string head = std::string(w.base) + " (" + std::string(w.label);
    if (!name.starts_with(head) || !name.ends_with(")")) continue;
    const std::string_view number = name.substr(head.size(), name.size() - head.size() - 1);
    if (number.empty()) return true;
    if (number.size() < 2 || number.size() > 3 || number.front() != ' ' || number[1] == '0') continue;
    bool digits = true;
    for (char c : number.substr(1)) digits = digits && c >= '0' && c <= '9';
    if (digits && std::stoi(std::string(number.substr(1))) >= 2) return true;
  }
  return false;
}

// "contenu", "contenu.mkv" and a work base pass; "contenu.a.b" fails.
bool OwnItemName(std::string_view name) {
  if (name.starts_with(kItemName) && ValidSuffix(name.substr(kItemName.size()))) return true;
  for (const VisibleWork& w : kVisibleWork)
    if (name == w.base) return true;
  return false;
}

namespace {

// "0" for a disk that told nothing, else "1", its type, then its id, mount type, source, root,
// volume UUID and image, each a field.
std::string DiskText(const DiskSignature& d) {
  // An unknown disk is the single word "0"; a known one is eight words.
  if (!d.known) return "0";
  return "1 " + std::to_string(d.type) + " " + Field(d.fsid) + " " + Field(d.mountType) + " " + Field(d.source) + " " +
         Field(d.root) + " " + Field(d.uuid) + " " + Field(d.backing);
}

// Splits at every single space, so two spaces in a row make an empty word, which FromField
// rejects.
bool ReadDisk(std::string_view line, DiskSignature& d) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  // An unknown disk leaves `d` untouched, with `known` as the caller set it.
  if (words.size() == 1 && words[0] == "0") return true;
  if (words.size() != 8 || words[0] != "1") return false;
  const std::string type(words[1]);
  char* end = nullptr;
  errno = 0;
  d.type = std::strtoll(type.c_str(), &end, 10);
  if (type.empty() || *end != '\0' || errno != 0) return false;
  std::string* parts[] = {&d.fsid, &d.mountType, &d.source, &d.root, &d.uuid, &d.backing};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto field = FromField(words[i + 2]);
    if (!field) return false;
    *parts[i] = *field;
  }
  d.known = true;
  return true;
}

}  // namespace

// Line by line: head; identity flag and holder; item identity and folder flag; owners flag, stable
// flag and madeAfter; swapIn; folder, name, item, place and partner fields; the disk (not in the
// third form); then the end line. A version other than 3 is written in the fourth form.
std::string RecordText(const Record& r) {
  // A record is written in the form of its version: the third tells no disk.
  const bool third = r.version == 3;
  const std::string_view head = third ? kHeadV3 : kHead;
  std::string text = std::string(head) + "\n" + (r.hasIdentity ? "1 " : "0 ") + IdentityText(r.holder) + "\n" +
                     IdentityText(r.itemId) + (r.itemIsFolder ? " 1" : " 0") + "\n" + (r.ownersTold ? "1 " : "0 ") +
                     (r.stableIdentity ? "1 " : "0 ") + std::to_string(r.madeAfter.seconds) + " " +
                     std::to_string(r.madeAfter.nanoseconds) + "\n" +
                     (r.swapIn ? "1 " + IdentityText(*r.swapIn) : std::string("0")) + "\n" + Field(r.folder) + "\n" +
                     Field(r.name) + "\n" + Field(r.item) + "\n" + Field(r.place) + "\n" + Field(r.partner) + "\n" +
                     (third ? std::string() : DiskText(r.disk) + "\n");
  // The checksum covers every byte before the end line, newlines included.
  return text + std::string(kEnd) + " " + Sum(text) + "\n";
}

namespace {

// The lines of `text` up to its end line (where that line begins, in `endAt`); none when there
// is no such line.
std::optional<std::vector<std::string>> Lines(std::string_view text, std::size_t& endAt) {
  // Stops at the first end line, so a tail left by a longer earlier text is ignored. A line
  // without its '\n' before that point makes the whole text unreadable.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    lines.emplace_back(text.substr(start, end - start));
    const std::string& line = lines.back();
    if (line == kEnd || line.starts_with(std::string(kEnd) + " ")) {
      endAt = start;
      return lines;
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool PlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

// The first form has 5 lines: head, identity, folder, name and a bare end. The second has 7: a
// has-identity flag, a facts line and an item. Neither has a checksum, and both lack place and
// partner.
std::optional<Record> ParseRecord(std::string_view text) {
  std::size_t endAt = 0;
  const auto lines = Lines(text, endAt);
  if (!lines || lines->empty()) return std::nullopt;
  const std::string& head = lines->front();
  Record r;
  // Item, place and partner start as "", so forms without those lines still pass the final checks.
  std::optional<std::string> folder, name, item = std::string(), place = std::string(), partner = std::string();
  if (head == kHeadV1 || head == kHeadV2) {
    const bool first = head == kHeadV1;
    if (lines->size() != (first ? 5u : 7u) || lines->back() != kEnd) return std::nullopt;
    r.version = first ? 1 : 2;
    unsigned long long dev = 0, ino = 0;
    int has = 1, birth = 0;
    bool read = false;
    if (first) {
      // This form has no has-identity word; `has` stays 1, so such a record counts as having an
      // identity.
      read = std::sscanf((*lines)[1].c_str(), "%llu %llu %d %lld %ld", &dev, &ino, &birth, &r.holder.birthSeconds,
                         &r.holder.birthNanoseconds) == 5;
    } else {
      int told = 1, stable = 1;
      read = std::sscanf((*lines)[1].c_str(), "%d %llu %llu %d %lld %ld", &has, &dev, &ino, &birth,
                         &r.holder.birthSeconds, &r.holder.birthNanoseconds) == 6 &&
             std::sscanf((*lines)[2].c_str(), "%d %d %lld %ld", &told, &stable, &r.madeAfter.seconds,
                         &r.madeAfter.nanoseconds) == 4;
      r.ownersTold = told == 1;
      r.stableIdentity = stable == 1;
    }
    if (!read) return std::nullopt;
    r.hasIdentity = has == 1;
    r.holder.device = static_cast<dev_t>(dev);
    r.holder.inode = static_cast<ino_t>(ino);
    r.holder.hasBirth = birth == 1;
    const std::size_t at = first ? 2 : 3;
    folder = FromHex((*lines)[at]);
    name = FromHex((*lines)[at + 1]);
    if (!first) item = FromHex((*lines)[at + 2]);
  } else if (head == kHeadV3 || head == kHead) {
    r.version = head == kHead ? 4 : 3;
    // Only version 4 has the disk line, at index 10.
    const std::size_t count = r.version == 4 ? 12 : 11;
    if (lines->size() != count || lines->back() != std::string(kEnd) + " " + Sum(text.substr(0, endAt)) ||
        (r.version == 4 && !ReadDisk((*lines)[10], r.disk)))
      return std::nullopt;
    int has = 0, isFolder = 0, told = 1, stable = 1, swap = 0;
    // RecordText writes the flag as one digit and a space, so the holder's identity starts 2
    // characters in.
    if (std::sscanf((*lines)[1].c_str(), "%d", &has) != 1 || (*lines)[1].size() < 2 ||
        !ReadIdentity((*lines)[1].c_str() + 2, r.holder) || !ReadIdentity((*lines)[2].c_str(), r.itemId, &isFolder) ||
        std::sscanf((*lines)[3].c_str(), "%d %d %lld %ld", &told, &stable, &r.madeAfter.seconds,
                    &r.madeAfter.nanoseconds) != 4 ||
        std::sscanf((*lines)[4].c_str(), "%d", &swap) != 1)
      return std::nullopt;
    if (swap == 1) {
      ItemIdentity in;
      // The swap line is "0" alone or "1 " followed by an identity.
      if ((*lines)[4].size() < 2 || !ReadIdentity((*lines)[4].c_str() + 2, in)) return std::nullopt;
      r.swapIn = in;
    }
    r.hasIdentity = has == 1;
    r.itemIsFolder = isFolder == 1;
    r.ownersTold = told == 1;
    r.stableIdentity = stable == 1;
    folder = FromField((*lines)[5]);
    name = FromField((*lines)[6]);
    item = FromField((*lines)[7]);
    place = FromField((*lines)[8]);
    partner = FromField((*lines)[9]);
  } else {
    return std::nullopt;
  }
  // The folder must be absolute and the name plain. Item, place and partner may be empty, but
  // otherwise must be plain, so a "/" or ".." in a record is refused.
  if (!folder || !name || !item || !place || !partner || folder->empty() || folder->front() != '/' ||
      !PlainName(*name) || (!item->empty() && !PlainName(*item)) || (!place->empty() && !PlainName(*place)) ||
      (!partner->empty() && !PlainName(*partner)))
    return std::nullopt;
  r.folder = std::move(*folder);
  r.name = std::move(*name);
  r.item = std::move(*item);
  r.place = std::move(*place);
  r.partner = std::move(*partner);
  return r;
}

std::string RecordFolderPath() { return Join(PreferencesFolder().NativePath(), kRecordFolder); }

// mkdir's result is ignored, so an existing folder is fine. O_NOFOLLOW refuses a link in its
// place. The folder must belong to the effective user, and any group or other bits are removed.
int OpenRecordFolder(const std::string& path, bool create) {
  if (create) ::mkdir(path.c_str(), 0700);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0700);
  return fd;
}

// Non-blocking exclusive flock: 0, or -1 with errno (EWOULDBLOCK while another descriptor holds
// it).
int LockRecord(int fd) {
  if (const int e = g_lockFailure.load()) {
    errno = e;
    return -1;
  }
  return ::flock(fd, LOCK_EX | LOCK_NB);
}


// O_EXCL makes a clashing random name fail rather than overwrite. After any failure the unfinished
// file is removed and CloseFd sets fd to -1, so -1 is returned and recordName is left as it was.
int WriteRecord(const std::string& recordFolder, const Record& r, std::string& recordName) {
  const int folder = OpenRecordFolder(recordFolder, true);
  if (folder < 0) return -1;
  const std::string id = std::string(kRecordPrefix) + RandomLetters(12);
  const std::string unfinished = id + std::string(kUnfinished);
  const std::string text = RecordText(r);
  int fd = ::openat(folder, unfinished.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && (LockRecord(fd) != 0 || WriteAll(fd, text.data(), text.size()) != 0 ||
                  ::renameat(folder, unfinished.c_str(), folder, id.c_str()) != 0)) {
    ::unlinkat(folder, unfinished.c_str(), 0);
    CloseFd(fd);
  }
  ::close(folder);
  if (fd >= 0) recordName = id;
  return fd;
}

// pwrite at offset 0 without truncating; a short write returns false.
bool RewriteRecord(int fd, const Record& r) {
  if (fd < 0) return false;
  const std::string text = RecordText(r);
  ssize_t n;
  do {
    n = ::pwrite(fd, text.data(), text.size(), 0);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(text.size());
}

// A null time array sets the access and modification times to now.
void TouchRecord(int fd) {
  if (fd >= 0) ::futimens(fd, nullptr);
}

namespace {

// The records of the items this process holds, marked in turn by a thread of their own.
class Heartbeat {
 public:
  // The thread starts on the first Add. If creating it throws, started_ stays false and the next
  // Add tries again.
  void Add(int fd) {
    std::lock_guard lock(mutex_);
    fds_.push_back(fd);
    if (!started_) {
      try {
        std::thread([this] { Run(); }).detach();
        started_ = true;
      } catch (const std::system_error&) {
        // No thread to spare: records are still marked at each change their runs make.
      }
    }
  }
  // The notify ends the current wait, so every record is touched at once and the new interval
  // counts from there.
  void SetInterval(int milliseconds) {
    std::lock_guard lock(mutex_);
    interval_ = std::chrono::milliseconds(milliseconds);
    wake_.notify_all();
  }
  // Once it returns, `fd` is never marked again.
  void Remove(int fd) {
    std::lock_guard lock(mutex_);
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
  }

 private:
  // wait_for returns on a timeout, a notify or a spurious wake; each time every descriptor is
  // touched. The loop never ends.
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait_for(lock, interval_);
      // Marked under the lock: a record let go meanwhile is closed only after Remove.
      for (const int fd : fds_) TouchRecord(fd);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> fds_;
  std::chrono::milliseconds interval_{kAliveSeconds * 1000};
  bool started_ = false;
};

// Never destroyed: its thread runs until the process ends, past every other object's end.
Heartbeat& Beat() {
  static Heartbeat* beat = new Heartbeat;
  return *beat;
}

}  // namespace

void KeepAlive(int fd) {
  if (fd >= 0) Beat().Add(fd);
}

void SetAliveMilliseconds(int milliseconds) { Beat().SetInterval(milliseconds); }

// Remove takes the mutex that Run touches under, so once it returns no touch of fd is under way
// and closing the number is safe to reuse.
void CloseRecord(int& fd) {
  if (fd < 0) return;
  Beat().Remove(fd);
  CloseFd(fd);
}

// pread from offset 0 reads the whole file whatever offset the descriptor shares. EINTR is
// retried; an error ends the read like end of file, and what was read is parsed.
std::optional<Record> ReadRecord(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
    // Beyond 64 KiB the text cannot be a record.
    if (text.size() > kLongestRecord) return std::nullopt;
  }
  return ParseRecord(text);
}

// The folder is not created here. The name is removed only if it still leads to the file open at
// fd; fd is closed and set to -1 in every case.
void DropRecord(const std::string& recordFolder, const std::string& name, int& fd) {
  if (fd < 0) return;
  if (const int folder = OpenRecordFolder(recordFolder, false); folder >= 0) {
    if (const auto mine = IdentityAt(fd, "")) UnlinkIfSame(folder, name, *mine, 0);
    ::close(folder);
  }
  CloseRecord(fd);
}

bool IsRecordName(std::string_view name) { return name.starts_with(kRecordPrefix); }
bool IsUnfinishedRecordName(std::string_view name) { return name.ends_with(kUnfinished); }

std::optional<std::vector<std::string>> ListNames(int fd) {
  // A descriptor of its own, so that reading moves no offset that another reader shares.
  const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return std::nullopt;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return std::nullopt;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; resetting errno first tells the two
  // apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
  return names;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// "/" and "a" give "/a"; "/x" and "a" give "/x/a".
std::string Join(const std::string& folder, std::string_view name) {
  return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

}  // namespace fw::items
