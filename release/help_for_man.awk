# Reshapes a program's --help, as cli/help_layout.h lays it out, into the form help2man reads, so the manual
# pages come from the help text as it is:
#
# - the usage block becomes "Usage:" and "  or:" lines (help2man's SYNOPSIS), each synopsis alone; the
#   descriptions beside a subcommand's synopsis become one paragraph each under "Commands:";
# - a section's own paragraph (the indented lines before its first option) stays right under its heading,
#   which help2man then makes a subsection as it does every other heading, and a blank line parts it from
#   the options, which would otherwise run into it (a paragraph must not start with "-", or help2man reads
#   it as an option);
# - a figure of the machine the help was printed on, "(here N cores: M)" beside --jobs, is left out: a manual
#   is read on other machines (the help may have wrapped it over two lines);
# - a section's syntax lines (a form, a gap, what it does) stay one a line, as items between blank lines;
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

# A syntax line of a section ("  track NAME      starts a track"): an item of its own between blank lines,
# which help2man makes a term and its description, rather than a line of the paragraph.
heading && /^  [^ ]/ && $0 !~ option && /[^ ]  +[^ ]/ {
    print ""
    print
    inParagraph = 0
    inList = 1
    next
}

heading && /^  [^ ]/ && $0 !~ option {
    print
    inParagraph = 1
    next
}

{
    if ((inParagraph || inList) && $0 != "") {
        print ""
    }
    heading = 0
    inParagraph = 0
    inList = 0
    print
}
