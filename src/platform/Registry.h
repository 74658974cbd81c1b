#pragma once
// A small per-user registry: keys holding named, typed values, kept in one text file in the
// form of a registry export, so that a person can read and edit it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quenwick\Vardoke]
//   "Speed"=dword:0000000c
//   "WindowPos"=hex:00,00,00,00,64,00,00,00,...
//   "Name"="text"
//
// The file is $XDG_CONFIG_HOME/vardoke2/registry.reg (~/.config/vardoke2/registry.reg when
// XDG_CONFIG_HOME is unset or not absolute), looked up afresh at every call. When it is a
// symbolic link, the file the link leads to is read and written, and the link stays.
//
// Contract:
//  1. Key and value names compare case-insensitively (ASCII letters). Key paths are split at '\'.
//  2. A missing file, key or value reads as absent (ERROR_FILE_NOT_FOUND). A file that cannot be
//     parsed reads as empty; the first write after that keeps it as registry.reg.bad. Anything
//     but a regular file at the file's place (a FIFO, a device, a folder, a loop of links, a
//     link into a missing folder) is never opened for reading or written over: every open fails
//     with ERROR_BAD_FILE_TYPE and stderr says so once.
//  3. Access follows the file's permissions: without read permission every open is
//     ERROR_ACCESS_DENIED; without write permission only read rights (KEY_READ) can be had.
//  4. Every write takes an exclusive lock (registry.reg.lock, which exists only while a write
//     runs; waiting 5 s at most), re-reads the file, changes it and replaces it atomically
//     (temporary file, fsync, rename). A failed write leaves the old file whole and returns an
//     error code. Lines the reader does not understand are kept. Outside a batch (below) each
//     creating open and each set value is one such write.
//  5. The file is parsed once per change of it, however many calls read it, in time linear in
//     its size and in memory near its size.
//  6. Failures are result codes, never crashes or exceptions.

#include <cstdint>

#include "platform/WinTypes.h"

namespace vardoke::platform {

struct RegistryKey;  // opaque, owned by the layer
using HKEY = RegistryKey*;
using REGSAM = DWORD;

// The current user's root key; always open, closing it does nothing.
extern const HKEY HKEY_CURRENT_USER;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// RegCreateKeyExA options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Result codes.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;         // no such key or value
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;         // no home folder to keep the file in
inline constexpr LONG ERROR_ACCESS_DENIED = 5;          // the file's permissions forbid it
inline constexpr LONG ERROR_INVALID_HANDLE = 6;         // not an open key
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;        // another process kept the file locked
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;     // null where a pointer is needed, bad name
inline constexpr LONG ERROR_DISK_FULL = 112;            // no room for the new file
inline constexpr LONG ERROR_BAD_FILE_TYPE = 222;        // not a regular file at the file's place
inline constexpr LONG ERROR_MORE_DATA = 234;            // the caller's buffer is too small
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // any other read or write failure

// Opens an existing key below hKey. Fails with ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   HKEY* phkResult);
// Opens a key below hKey, creating it and every missing key along the path. lpClass, dwOptions
// and lpSecurityAttributes are accepted and ignored; lpdwDisposition may be null.
LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass,
                     DWORD dwOptions, REGSAM samDesired, void* lpSecurityAttributes,
                     HKEY* phkResult, DWORD* lpdwDisposition);
// Reads a value (null or empty name: the key's default value). lpType and lpData may be null.
// *lpcbData is the capacity on entry and the value's size on return; a value larger than the
// capacity gives ERROR_MORE_DATA and leaves lpData untouched.
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                      BYTE* lpData, DWORD* lpcbData);
// Stores cbData bytes as a value of type dwType, replacing any value of that name.
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType,
                    const BYTE* lpData, DWORD cbData);
LONG RegCloseKey(HKEY hKey);

// Writes held back and stored together: this layer's own addition to the calls above.
// Between RegBeginBatch and RegEndBatch the keys that RegCreateKeyExA creates and the values that
// RegSetValueExA sets are kept in memory: queries in this process see them at once, the file
// none of them. The calls check their handles, names and rights as always and return the same
// codes. RegEndBatch stores everything in one write (contract 4), so after a crash at any moment
// the file holds all of it or none of it, and a lock kept by another process costs one wait of
// 5 s for the whole batch. Batches nest; the outermost end stores. Process-wide.
void RegBeginBatch();
// Ends the batch, storing what it holds (ERROR_SUCCESS when it holds nothing). On failure none of
// it is stored, and it is dropped.
LONG RegEndBatch();

// Fault injection for tests: the next write of the file fails with a full disk after `bytes`
// bytes have reached the temporary file. Negative turns it off. Process-wide.
void FailRegistryWriteAfter(std::int64_t bytes);

}  // namespace vardoke::platform
