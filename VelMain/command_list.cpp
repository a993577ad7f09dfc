#include "VelMain/command_list.h"

#include "VelMain/commands/add_drawings_command.h"
#include "VelMain/commands/device_commands.h"
#include "VelMain/commands/drafting_commands.h"
#include "VelMain/commands/frames_command.h"
#include "VelMain/commands/info_command.h"
#include "VelMain/commands/plot_command.h"
#include "VelMain/commands/schemes_command.h"

namespace vel::app {

const std::vector<CommandRegistration>& velmainCommands() {
  static const std::vector<CommandRegistration> commands = {
      infoCommand(),    framesCommand(),      schemesCommand(), plotCommand(),
      devicesCommand(), stylesCommand(),      papersCommand(),  paperSizeCommand(),
      alignCommand(),   distributeCommand(),  numberCommand(),  tidyCommand(),
      countCommand(),   addDrawingsCommand(),
  };
  return commands;
}

}  // namespace vel::app
