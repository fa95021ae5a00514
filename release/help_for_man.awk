# Reshapes a program's --help, as cli/help_layout.h lays it out, into the form help2man reads, so the manual
# pages come from the help text as it is:
#
# - the usage block becomes "Usage:" and "  or:" lines (help2man's SYNOPSIS), each synopsis alone; the
#   descriptions beside a subcommand's synopsis become one paragraph each under "Commands:";
# - a section's own paragraph (the indented lines before its first option) moves to the left margin between
#   blank lines, since help2man reads any indented line that starts with "-" as an option;
# - a figure of the machine the help was printed on, "(here N cores: M)" beside --jobs, is left out: a manual
#   is read on other machines (the help may have wrapped it over two lines);
# - everything else (headings, options and their wrapped descriptions, the footer) passes as it is.
BEGIN {
    option = "^  --?[a-zA-Z][a-zA-Z0-9-]*(,? --?[a-zA-Z][a-zA-Z0-9-]*)*( [A-Z][^ ]*)*(  +|$)"
    inUsage = 1
    commands = ""
}

function flushCommand() {
    if (command != "") {
        commands = commands command "\n\n"
        command = ""
    }
}

/\(here/ {
    while ($0 ~ /\(here[^)]*$/ && (getline following) > 0) {
        sub(/^ +/, "", following)
        $0 = $0 " " following
    }
    gsub(/ \(here [0-9]+ cores?: [0-9]+\)/, "")
}

inUsage {
    if ($0 == "") {
        flushCommand()
        inUsage = 0
        print ""
        if (commands != "") {
            printf "Commands:\n\n%s", commands
        }
        next
    }
    if ($0 ~ /^usage: / || $0 ~ /^       [^ ]/) {
        flushCommand()
        line = $0
        sub(/^usage: +|^ +/, "", line)
        split(line, parts, /  +/)
        printf "%s %s\n", (NR == 1 ? "Usage:" : "  or:"), parts[1]
        if (parts[2] != "") {
            synopsis = parts[1]
            sub(/^[^ ]+ /, "", synopsis)
            command = synopsis ": " parts[2]
        }
        next
    }
    # A subcommand's description wrapped onto the next line.
    description = $0
    sub(/^ +/, "", description)
    command = command " " description
    next
}

/^[^ ].*:$/ {
    heading = 1
    print
    next
}

heading && /^  [^ ]/ && $0 !~ option {
    paragraph = $0
    sub(/^  /, "", paragraph)
    if (!inParagraph) {
        print ""
    }
    print paragraph
    inParagraph = 1
    next
}

{
    if (inParagraph && $0 != "") {
        print ""
    }
    heading = 0
    inParagraph = 0
    print
}
