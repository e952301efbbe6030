// Decoding a picture before it is asked for. A caller that knows which photo it will open next
// (a movie build, slide after slide) starts its decode here; the decode runs on a thread of the
// layer's own while the caller goes on with other work, and the caller's later
// Picture::OpenReduced with the same arguments takes the decoded picture instead of decoding
// the file again.
//
// What the taker gets is what Picture::OpenReduced would give it at that moment: the same
// pixels, the same null picture for a file that cannot be read, the same exception. A file that
// changed after its decode began (another size, modification time or file under the name) is
// decoded anew by the taker. A read-ahead never asked for is dropped: at most two are kept, the
// oldest giving way to a newer one, and DropReadAheads forgets them all.
//
// A process that may use one core only reads nothing ahead: there the decode could only take
// turns with the caller's work.
//
// Every function may be called from any thread; the program calls them from its main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/core/Picture.h"

namespace fw {

// Starts decoding the file at `path` as Picture::OpenReduced(path, minWidth, minHeight) would.
// Nothing happens when that same request is already pending or being decoded.
void ReadAheadReduced(const std::string& path, int minWidth, int minHeight);

// For a caller whose request depends on the picture's size: reads the size in the file's header
// as Picture::ImageSize does, on the calling thread, and asks `request` for the least size to
// decode at (false: nothing is read ahead). The header's size is kept with the read-ahead, so
// that the taker's own Picture::ImageSize of the unchanged file reads nothing either: the file
// is opened no more often than without the read-ahead.
using ReducedRequest = std::function<bool(int fullWidth, int fullHeight, int& minWidth, int& minHeight)>;
void ReadAheadReduced(const std::string& path, const ReducedRequest& request);

// Forgets every read-ahead not taken. A decode under way is waited for, so that once this
// returns no file is being read for a read-ahead and none of their pictures is held.
void DropReadAheads();

// How many read-aheads are kept (pending, being decoded or decoded and not yet taken).
int PendingReadAheads();

namespace detail {
// Picture::OpenReduced's way in: the read-ahead of exactly this request, taken (and no longer
// pending), waiting for its decode to end if it is under way; an exception the decode threw is
// rethrown. None when there is no such read-ahead, when it had not started yet (the caller is
// as quick to decode it itself), or when the file changed: the caller then decodes the file.
std::optional<Picture> TakeReadAhead(const std::string& path, int minWidth, int minHeight);
// Tests only: waits until every kept read-ahead is decoded, so that a take cannot find one not
// begun; and turns reading ahead off (nothing is started) or on, whatever the cores.
void SettleReadAheads();
void EnableReadAheads(bool on);
// Picture::ImageSize's way in: the header size kept with a read-ahead of `path`, when the file
// is still the one it was read from.
bool ReadAheadImageSize(const std::string& path, int& width, int& height);
}  // namespace detail

}  // namespace fw
