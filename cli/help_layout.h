// The layout of every program's --help, as a CLI11 formatter (cli.h installs it; nothing else needs to):
//
//   usage: NAME SYNOPSIS                       one line per subcommand, with its description beside it,
//          NAME --help                         or one for the program itself; NAME --version too
//          NAME --version                      where the program has one (every tool, cli.h)
//
//   the app's description, as written
//
//   Arguments:                                 the positional arguments that have a description
//   Heading:                                   one section per option group, in the order they were
//     the group's description, wrapped         added (CLI11 option groups, whose description is the
//     --option VALUE   its description         section's paragraph, or Option::group names)
//
//   the app's footer, as written
//
// A synopsis names each option with its type name ("[--cell WxH]"), an option group that takes exactly
// one of its options as "(--a A | --b B)", and the positional arguments ("OUT.png", "[NAME]",
// "FILE..."); one too long for a line becomes "[OPTION]...". The help option is left out of the sections
// except where its group was named. The options' own lists of what they exclude or need are not shown:
// the descriptions say it in words.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace cli {

class HelpLayout : public CLI::FormatterBase {
  public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
};

}  // namespace cli
