#include "VelMain/command_list.h"

#include "VelMain/add_drawings_command.h"
#include "VelMain/device_commands.h"
#include "VelMain/drafting_commands.h"
#include "VelMain/frames_command.h"
#include "VelMain/info_command.h"
#include "VelMain/plot_command.h"
#include "VelMain/schemes_command.h"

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
