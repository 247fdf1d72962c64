/*
 * Hands the settings sheet one block, whose callback builds an UpdateRow on the updater this tool
 * owns.
 */
#include "ui/updater/update_tool.h"

#include "ui/updater/update_views.h"

namespace nork {

QList<SettingsBlock> UpdateTool::settingsBlocks() {
  return {
      {QStringLiteral("updateRow"), QStringLiteral("Програма"), SheetColumn::left, 31,
       [this](const SheetContext& sheet) -> QWidget* { return new UpdateRow(sheet.recording, updater_); }}};
}

}  // namespace nork
