#include "app/TestFile.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include "app/Utils.h"

namespace vardoke::app {

std::string StoredTestFile() {
  std::string path = ReadRegString(kSettingsKey, kTestFileValue);
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return {};
  }
  return path;
}

void StoreTestFile(const std::string& path) {
  WriteRegString(kSettingsKey, kTestFileValue, path);
}

QString DroppedTestFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) {
    return {};
  }
  const QFileInfo file(urls.constFirst().toLocalFile());
  if (!file.exists() || file.isDir()) {
    return {};
  }
  return file.absoluteFilePath();
}

}  // namespace vardoke::app
