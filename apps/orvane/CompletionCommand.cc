// orvane completion bash: a bash completion script made from the command
// tree itself, so that it knows every listed subcommand and option of this
// build. Hidden subcommands and options are recognised (their options
// complete) but not offered.
//
//   orvane completion bash > ~/.local/share/bash-completion/completions/orvane
//
// The package installs the script into <prefix>/share/bash-completion/completions/.

#include "Commands.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

// What follows an option that takes a value: file names, folder names, or
// one of some words.
const std::map<std::string, std::string>&
ValueCompletions()
{
  // Maps an option to the arguments of bash's compgen: -f for files, -d for folders, -W for a
  // fixed word list. The key is the option's name alone, so it completes alike under every
  // subcommand. The words of --format repeat those accepted by AddFormatOption and must be kept in
  // step with them.
  static const std::map<std::string, std::string> completions{
      {"--config", "-f"},
      {"--output", "-f"},
      {"-o", "-f"},
      {"--root", "-f"},
      {"--data", "-d"},
      {"--format", "-W 'text tsv json'"},
      {"--particle", "-W 'muon electron gamma'"},
      {"--output-dir", "-d"},
      {"--out", "-d"},
  };
  return completions;
}

// What the script knows of one command. The path is the subcommand names from the root, each
// preceded by a space, so the root's own path is empty.
struct Node {
  std::string fPath;  // " root ls"
  std::vector<std::string> fCommands;
  std::vector<std::string> fOptions;
  bool fPositional = false;
};

// Visits the whole tree, a parent before its subcommands, and appends one node per command.
void
Collect(const CLI::App& app, const std::string& path, std::vector<Node>& nodes)
{
  Node node;
  node.fPath = path;
  for (const CLI::Option* option : app.get_options()) {
    // Tested before the hidden options are skipped, so a hidden positional argument counts too.
    if (option->get_positional())
      node.fPositional = true;
    // An empty group is how CLI11 marks an option or subcommand as hidden.
    if (option->get_group().empty())
      continue;
    for (const std::string& name : option->get_snames())
      node.fOptions.push_back("-" + name);
    for (const std::string& name : option->get_lnames())
      node.fOptions.push_back("--" + name);
  }
  // With an empty filter CLI11 returns all declared subcommands; the call without an argument
  // would return only those parsed on the current command line.
  for (const CLI::App* sub : app.get_subcommands({}))
    if (!sub->get_group().empty())
      node.fCommands.push_back(sub->get_name());
  if (app.get_name() == "completion") {  // its argument is a shell, not a file
    node.fCommands = {"bash"};
    node.fPositional = false;
  }
  nodes.push_back(node);
  // Hidden subcommands are entered as well, so their paths are known to the script although no
  // parent offers them.
  for (const CLI::App* sub : app.get_subcommands({}))
    Collect(*sub, path + " " + sub->get_name(), nodes);
}

std::string
Join(const std::vector<std::string>& words)
{
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

// The script works in two stages: a loop over the words before the cursor builds the path, then a
// case on that path picks the lists to offer. For "orvane root ls --" the path grows from "" to "
// root" to " root ls". Words that extend no known path, such as options, leave it unchanged.
std::string
BashCompletion(const CLI::App& root)
{
  std::vector<Node> nodes;
  Collect(root, "", nodes);
  std::ostringstream out;
  out << "# bash completion of orvane, written by \"orvane completion bash\"\n"
      << "_orvane()\n"
      << "{\n"
      << "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      << "  local path=\"\" word i\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    word=\"${COMP_WORDS[i]}\"\n"
      << "    case \"${path} ${word}\" in\n";
  // The root is left out because the tested text always contains a space and so can't match an
  // empty path.
  for (const Node& node : nodes)
    if (!node.fPath.empty())
      out << "      \"" << node.fPath << "\") path=\"${path} ${word}\" ;;\n";
  out << "    esac\n"
      << "  done\n"
      << "  local commands=\"\" options=\"\" positional=\"\"\n"
      << "  case \"${path}\" in\n";
  // Here the root is needed: its empty path selects the top-level subcommands.
  for (const Node& node : nodes)
    out << "    \"" << node.fPath << "\") commands=\"" << Join(node.fCommands) << "\"; options=\""
        << Join(node.fOptions) << "\"; positional=\"" << (node.fPositional ? "yes" : "") << "\" ;;\n";
  out << "  esac\n"
      << "  case \"${prev}\" in\n";
  // Comes before the general choices and returns, so a word after one of these options is
  // completed as its value. The filenames setting makes readline treat the results as file names,
  // for instance adding a slash to folders; word lists must not get it.
  for (const auto& [option, completion] : ValueCompletions()) {
    const bool files = completion == "-f" || completion == "-d";
    out << "    " << option << ") " << (files ? "compopt -o filenames 2>/dev/null; " : "")
        << "mapfile -t COMPREPLY < <(compgen " << completion << " -- \"${cur}\"); return ;;\n";
  }
  // The order matters: a leading dash asks for options, then subcommands take precedence, and
  // files are offered only where a command has no subcommands to list but takes a positional
  // argument.
  out << "  esac\n"
      << "  if [[ \"${cur}\" == -* ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"${options}\" -- \"${cur}\")\n"
      << "  elif [[ -n \"${commands}\" ]]; then\n"
      << "    mapfile -t COMPREPLY < <(compgen -W \"${commands}\" -- \"${cur}\")\n"
      << "  elif [[ -n \"${positional}\" ]]; then\n"
      << "    compopt -o filenames 2>/dev/null\n"
      << "    mapfile -t COMPREPLY < <(compgen -f -- \"${cur}\")\n"
      << "  fi\n"
      << "}\n"
      << "complete -F _orvane orvane\n";
  return out.str();
}

}  // namespace

void
AddCompletionCommand(CLI::App& parent, std::ostream& out)
{
  CLI::App* const completion =
      parent.add_subcommand("completion",
                            "Print a shell completion script of orvane (orvane completion bash; installed in "
                            "<prefix>/share/bash-completion/completions/)");
  auto shell = std::make_shared<std::string>();
  completion->add_option("shell", *shell, "The shell: bash")->required()->check(CLI::IsMember({"bash"}));
  // The callback keeps the option's value alive.
  completion->callback([&parent, &out, shell] { out << BashCompletion(parent); });
  // A group with a name keeps the subcommand visible, both in the help and to Collect.
  completion->group("Shell");
}

}  // namespace orvane
