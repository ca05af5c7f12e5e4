#pragma once

// Reasons the drivers give in words of their own, where the backend's words would mislead a user.

namespace plv::db {

// What a statement says when its wait for another connection's lock ran out, whatever the
// backend: the other user's work, not the driver's words for it nor the statement that waited.
inline constexpr const char* kLockWaitOver =
    "another user's work holds the company's data: the wait for it ran out (try again when it ends)";

// What a write to a file the process may not write says.
inline constexpr const char* kReadOnlyFile =
    "the company's database is read-only here: it can be read, not changed (nothing was written)";

}  // namespace plv::db
