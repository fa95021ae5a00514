/*
 * Builds the text that --help prints for a CLI::App. make_help gathers the usage lines and the
 * option sections and writes them as two-column rows through writeRow, which wraps the right
 * column. A column's width is measured over its rows before the first of them is written, so that
 * the descriptions line up. Named options come by way of shownOptions, which leaves out hidden
 * ones and the help and version flags; sections then puts --help back at the end of its group.
 */
#include "help_layout.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace cli {
namespace {

// The width the help is laid out for: that of the project's source lines.
constexpr std::size_t lineWidth = 110;
// A first column wider than this pushes its description onto the next line instead of narrowing it.
constexpr std::size_t widestUsageColumn = 48;
// Caps the column that arguments and options share, which leaves their descriptions at least 110 -
// 2 - 30 = 78 characters.
constexpr std::size_t widestOptionColumn = 30;

// The words of `text` in lines of at most `width` characters (a longer word has a line of its own); a
// line break in the text is kept.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    // An empty text gives no lines at all, which writeRow tests for; a blank line inside a text
    // gives one empty line.
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            // The 1 is the space before the word. Testing for an empty line first keeps an
            // over-long word from getting a blank line above it.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
    }
    return lines;
}

// `left` in a column of `column` characters after `indent`, `right` wrapped beside it.
void writeRow(std::ostream& out, const std::string& indent, const std::string& left, const std::string& right,
              std::size_t column) {
    // The sizes are unsigned, so indent and column together must stay below lineWidth. The widest
    // use is 7 + 51, which leaves 52.
    const std::vector<std::string> lines = wrap(right, lineWidth - indent.size() - column);
    out << indent << left;
    if (lines.empty()) {
        out << '\n';
        return;
    }
    std::size_t first = 0;
    // Asks for a gap of two spaces. In a column of 30, a left text of 28 characters has its
    // description beside it; one of 29 has the whole description on the lines below.
    if (left.size() + 2 <= column) {
        out << std::string(column - left.size(), ' ') << lines[0];
        first = 1;
    }
    out << '\n';
    for (std::size_t i = first; i < lines.size(); ++i) {
        out << std::string(indent.size() + column, ' ') << lines[i] << '\n';
    }
}

// --help and --version have usage lines of their own, so no synopsis or section lists them.
bool isHelp(const CLI::App* app, const CLI::Option* option) {
    return option == app->get_help_ptr() || option == app->get_help_all_ptr() ||
           option == app->get_version_ptr();
}

// "--cell WxH", "-h, --help", "--shot SECONDS FILE.png": every name, then the type name of a value.
std::string optionText(const CLI::Option* option) {
    std::string names = option->get_name(false, true);
    // CLI11 joins the names with bare commas, as in "-h,--help". The search resumes after the
    // inserted space.
    for (std::size_t comma = names.find(','); comma != std::string::npos;
         comma = names.find(',', comma + 2)) {
        names.insert(comma + 1, " ");
    }
    // A type size of 0 marks a flag, which takes no value to show.
    if (option->get_type_size() != 0 && !option->get_type_name().empty()) {
        names += " " + option->get_type_name();
    }
    return names;
}

// The option as a synopsis names it: its long name and its value.
std::string usageText(const CLI::Option* option) {
    std::string text = option->get_name();
    if (option->get_type_size() != 0 && !option->get_type_name().empty()) {
        text += " " + option->get_type_name();
    }
    return text;
}

// Gives "FILE" when required, "[FILE]" when optional, and "[FILE...]" when optional and without a
// limit on the count.
std::string positionalText(const CLI::Option* option) {
    std::string text = option->get_name(true, false);
    if (option->get_expected_max() >= CLI::detail::expected_max_vector_size) {
        text += "...";
    }
    return option->get_required() ? text : "[" + text + "]";
}

// An empty group name is how CLI11 hides an option. Positional arguments are included, so callers
// sort them out themselves.
std::vector<const CLI::Option*> shownOptions(const CLI::App* app) {
    return app->get_options(
        [app](const CLI::Option* option) { return !option->get_group().empty() && !isHelp(app, option); });
}

// CLI11 keeps an option group as a subcommand without a name; make_help tests for a name to find
// the real commands.
std::vector<const CLI::App*> optionGroups(const CLI::App* app) {
    return app->get_subcommands(
        [](const CLI::App* sub) { return sub->get_name().empty() && !sub->get_group().empty(); });
}

std::string synopsis(const CLI::App* app, const std::string& name) {
    std::string options;
    std::string positionals;
    for (const CLI::Option* option : shownOptions(app)) {
        if (option->get_positional()) {
            positionals += " " + positionalText(option);
        } else {
            options += " " + (option->get_required() ? usageText(option) : "[" + usageText(option) + "]");
        }
    }
    for (const CLI::App* group : optionGroups(app)) {
        const std::vector<const CLI::Option*> members = shownOptions(group);
        // A group that needs exactly one of its options is written as a choice, "(--a | --b)";
        // members of other groups are bracketed one by one.
        if (group->get_require_option_min() == 1 && group->get_require_option_max() == 1) {
            std::string choice;
            for (const CLI::Option* option : members) {
                choice += (choice.empty() ? "" : " | ") + usageText(option);
            }
            options += " (" + choice + ")";
            continue;
        }
        for (const CLI::Option* option : members) {
            options += " [" + usageText(option) + "]";
        }
    }
    // Counts the "usage: " prefix, whose width later rows have as indent. A line of exactly 110
    // characters stays whole; in a longer one the options shrink to a placeholder and the
    // positionals stay.
    if (std::string("usage: ").size() + name.size() + options.size() + positionals.size() > lineWidth) {
        options = " [OPTION]...";
    }
    return name + options + positionals;
}

// The option pointers belong to the app, so a Section must not outlive it.
struct Section {
    std::string heading;
    std::string text;
    std::vector<const CLI::Option*> options;
};

// The option groups first, in the order they were added, then the app's own options by group name.
std::vector<Section> sections(const CLI::App* app) {
    std::vector<Section> result;
    for (const CLI::App* group : optionGroups(app)) {
        result.push_back({group->get_group(), group->get_description(), shownOptions(group)});
    }
    const auto named = [&result](const std::string& heading) {
        return std::find_if(result.begin(), result.end(),
                            [&heading](const Section& section) { return section.heading == heading; });
    };
    for (const CLI::Option* option : shownOptions(app)) {
        if (option->get_positional()) {
            continue;
        }
        // Looked up afresh for each option, since push_back may invalidate earlier iterators. An
        // option whose group has the name of an option group joins that group's section.
        const auto section = named(option->get_group());
        if (section == result.end()) {
            result.push_back({option->get_group(), "", {option}});
        } else {
            section->options.push_back(option);
        }
    }
    // shownOptions left the help flag out, so it is added here, last in its section. If no section
    // has its group's name, none is made for it, and the usage line alone mentions it.
    const CLI::Option* help = app->get_help_ptr();
    if (help != nullptr && !help->get_group().empty()) {
        const auto section = named(help->get_group());
        if (section != result.end()) {
            section->options.push_back(help);
        }
    }
    return result;
}

}  // namespace

std::string HelpLayout::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
    std::ostringstream out;

    std::vector<std::pair<std::string, std::string>> usage;
    for (const CLI::App* command :
         app->get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); })) {
        usage.push_back({synopsis(command, name + " " + command->get_name()), command->get_description()});
    }
    // Without named subcommands the app gets a synopsis of its own. With them, its own options
    // appear in the sections below but in no synopsis.
    if (usage.empty()) {
        usage.push_back({synopsis(app, name), ""});
    }
    usage.push_back({name + " --help", ""});
    if (app->get_version_ptr() != nullptr) {
        usage.push_back({name + " --version", ""});
    }
    std::size_t usageColumn = 0;
    for (const auto& [line, description] : usage) {
        // Rows without a description do not widen the column. A synopsis of 20 characters asks for
        // 23; one of 60 is capped at 48 + 3 = 51, and as it does not fit there, writeRow starts
        // its description on the next line.
        if (!description.empty()) {
            usageColumn = std::max(usageColumn, std::min(line.size(), widestUsageColumn) + 3);
        }
    }
    for (std::size_t i = 0; i < usage.size(); ++i) {
        writeRow(out, i == 0 ? "usage: " : "       ", usage[i].first, usage[i].second, usageColumn);
    }

    // Written as it stands, like the footer: neither is wrapped to lineWidth, so long lines must
    // be broken where the text is set.
    if (!app->get_description().empty()) {
        out << '\n' << app->get_description() << '\n';
    }

    const std::vector<const CLI::Option*> positionals = app->get_options([](const CLI::Option* option) {
        return option->get_positional() && !option->get_description().empty();
    });
    const std::vector<Section> optionSections = sections(app);
    // One width for the arguments and the sections together, so descriptions line up across
    // headings.
    std::size_t optionColumn = 0;
    for (const CLI::Option* option : positionals) {
        optionColumn = std::max(optionColumn, option->get_name(true, false).size() + 3);
    }
    for (const Section& section : optionSections) {
        for (const CLI::Option* option : section.options) {
            optionColumn = std::max(optionColumn, optionText(option).size() + 3);
        }
    }
    optionColumn = std::min(optionColumn, widestOptionColumn);

    if (!positionals.empty()) {
        out << "\nArguments:\n";
        for (const CLI::Option* option : positionals) {
            writeRow(out, "  ", option->get_name(true, false), option->get_description(), optionColumn);
        }
    }
    for (const Section& section : optionSections) {
        // A group whose options are all hidden and that has no description would otherwise leave a
        // bare heading.
        if (section.text.empty() && section.options.empty()) {
            continue;
        }
        out << '\n' << section.heading << ":\n";
        for (const std::string& line : wrap(section.text, lineWidth - 2)) {
            out << "  " << line << '\n';
        }
        for (const CLI::Option* option : section.options) {
            writeRow(out, "  ", optionText(option), option->get_description(), optionColumn);
        }
    }

    if (!app->get_footer().empty()) {
        out << '\n' << app->get_footer() << '\n';
    }
    return out.str();
}

}  // namespace cli
