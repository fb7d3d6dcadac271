// Whether the song database's working copy still holds what the shipped file holds: a stamp beside
// the copy ("<copy>.source") records the shipped file's and the copy's size, times and a checksum.
#pragma once

#include <string>

namespace SongDatabaseCopy {

// True when `copy` was made from `shipped` as it is now and has not changed since (so copying the
// shipped file again would write the same bytes). False when either file or the stamp is missing,
// or anything recorded differs.
bool isCurrent(const std::string& shipped, const std::string& copy);

// Records that `copy` has just been made from `shipped`. False (nothing logged) when the stamp
// cannot be written; the next read then copies again.
bool remember(const std::string& shipped, const std::string& copy);

// Forgets the stamp (the copy is made again at the next read).
void forget(const std::string& copy);

}  // namespace SongDatabaseCopy
