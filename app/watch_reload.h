#ifndef XML2GDT_APP_WATCH_RELOAD_H_
#define XML2GDT_APP_WATCH_RELOAD_H_

#include <cstdint>
#include <optional>
#include <string>

#include "app/config.h"
#include "app/watch_decision.h"

/// Tells when config.txt has changed and the change has settled, so that a
/// watcher takes it up once, while an editor is done saving it.
class ConfigChange {
 public:
  /// Notes the state of the file at `path` now (missing counts as a state).
  explicit ConfigChange(const std::string& path);
  /// True once a change since the last noted state has stayed for
  /// `settleMs`; that state is then noted.
  bool settled(int64_t nowMs, int settleMs);

 private:
  std::string path_;
  std::optional<Version> seen_;
  Settling settling_;
};

/// The settings of config.txt at `path` read anew over `defaults`, when a
/// watcher can take them: the file loads without an error line, sets
/// `pairing`, and names an XML folder, request and result folders that are
/// there, and an archive and a report folder that a run takes
/// (configuredFolderUsable). Unset otherwise.
std::optional<ConverterSettings> reloadedSettings(const ConverterSettings& defaults,
                                                  const std::string& path);

#endif  // XML2GDT_APP_WATCH_RELOAD_H_
