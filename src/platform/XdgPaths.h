#pragma once
// The per-user base folders of the XDG base directory rules, found by one rule for both:
//  1. $XDG_CONFIG_HOME (or $XDG_DATA_HOME) when it is an absolute path;
//  2. else ~/.config (or ~/.local/share), the home folder being $HOME when that is absolute,
//  3. else the home folder the password database gives this user;
//  4. else there is none, and the caller refuses: nothing is read or written relative to the
//     working folder, and stderr says why, once for each thing refused.
// Looked up afresh at every call. No Qt.

#include <optional>
#include <string>

namespace vardoke::platform {

enum class XdgHome {
  Config,  // XDG_CONFIG_HOME, ~/.config
  Data,    // XDG_DATA_HOME, ~/.local/share
};

// The base folder, absolute and without a trailing slash; nothing when no home folder can be
// found. `refused` finishes the line said then ("the settings are not stored").
std::optional<std::string> XdgBase(XdgHome which, const std::string& refused);

}  // namespace vardoke::platform
