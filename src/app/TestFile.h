#pragma once
// The text file of the file test when it does not come from the file dialog: the one chosen in
// an earlier run, kept under kSettingsKey as a value of its own, and one dropped on the window.
// Paths are the file system's bytes (QFile::encodeName).

#include <QString>
#include <string>

class QMimeData;

namespace vardoke::app {

// REG_SZ, the path of the file chosen last. Written only in a run where a file was chosen, so a
// run that never chooses one leaves the settings file as it would be without it.
inline constexpr const char* kTestFileValue = "TestFile";

// The stored file, when it is still there; empty when none is stored, or the file has gone (or
// become a folder) since.
std::string StoredTestFile();
void StoreTestFile(const std::string& path);

// The file a drag brings, when it is one local file that is not a folder; empty otherwise.
QString DroppedTestFile(const QMimeData& data);

}  // namespace vardoke::app
