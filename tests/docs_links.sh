#!/usr/bin/env bash
# Checks the links of the manual: every relative link and image in README.md
# and docs/*.md names a file that is there, and every anchor (`file.md#anchor`,
# `#anchor`) a heading of that Markdown file, with the anchors made from the
# headings as GitHub makes them: the heading's text (code marks and link
# targets dropped) in lower case, every character but letters, digits, `-`,
# `_` and blanks removed, each blank a `-`, a repeated anchor numbered `-1`,
# `-2`, ... Code blocks and code spans hold no links. Links with a scheme
# (https:, mailto:) are not checked.
#
# Usage: bash tests/docs_links.sh [ROOT]   (ROOT: the project, default the
# folder above this script)
set -uo pipefail

root=${1:-$(dirname "${BASH_SOURCE[0]}")/..}
cd "$root" || exit 2
files=(README.md docs/*.md)
[ -f README.md ] && [ -f "${files[1]}" ] || {
  echo "docs_links.sh: no README.md or docs/*.md in $root" >&2
  exit 2
}

exec perl -CSD -e '
use strict;
use warnings;
use File::Basename qw(dirname);

# The lines of FILE with its code blocks blanked out (the fence lines too).
sub without_code_blocks {
  my ($file) = @_;
  open(my $in, "<", $file) or die "cannot read $file: $!\n";
  my ($text, $fence) = ("", "");
  while (my $line = <$in>) {
    if ($line =~ /^\s*(```|~~~)/) {
      $fence = $fence eq "" ? $1 : $fence eq $1 ? "" : $fence;
      $line = "\n";
    } elsif ($fence ne "") {
      $line = "\n";
    }
    $text .= $line;
  }
  close $in;
  return $text;
}

# The anchors GitHub gives the headings of FILE.
my %anchors_of;
sub anchors {
  my ($file) = @_;
  return $anchors_of{$file} //= do {
    my %seen;
    for my $line (split /\n/, without_code_blocks($file)) {
      next unless $line =~ /^ {0,3}#{1,6}[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/;
      (my $anchor = lc $1) =~ s/\[([^\]]*)\]\([^)]*\)/$1/g;
      $anchor =~ s/[^\p{L}\p{M}\p{N}\p{Pc} -]//g;
      $anchor =~ s/ /-/g;
      my $unique = $anchor;
      while (exists $seen{$unique}) {
        $seen{$anchor}++;
        $unique = "$anchor-$seen{$anchor}";
      }
      $seen{$unique} = 0;
    }
    \%seen;
  };
}

my ($links, @broken) = (0);
for my $file (@ARGV) {
  # Code spans hold no links: blanked out, their line ends kept.
  (my $text = without_code_blocks($file)) =~
    s{(`+).+?\1}{ (my $blank = $&) =~ s/[^\n]/ /g; $blank }gse;
  while ($text =~ /\[[^\]]*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)/g) {
    my $target = $1;
    my $line = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
    next if $target =~ /^[A-Za-z][A-Za-z0-9+.-]*:/;
    $links++;
    my ($path, $anchor) = $target =~ /^([^#]*)(?:#(.*))?$/s;
    $path =~ s/%([0-9A-Fa-f]{2})/chr(hex($1))/ge;
    my $where = $path eq "" ? $file : dirname($file) . "/" . $path;
    $where =~ s{^\./}{};
    if ($target eq "") {
      push @broken, "$file:$line: a link without a target";
    } elsif (!-e $where) {
      push @broken, "$file:$line: ($target): there is no $where";
    } elsif (defined $anchor && ($where !~ /\.md$/ || !-f $where)) {
      push @broken, "$file:$line: ($target): an anchor in $where, which is no Markdown file";
    } elsif (defined $anchor && !exists anchors($where)->{$anchor}) {
      push @broken, "$file:$line: ($target): no heading of $where gives the anchor #$anchor";
    }
  }
}
print "$_\n" for @broken;
printf "%d links checked, %d broken\n", $links, scalar @broken;
exit(@broken ? 1 : 0);
' "${files[@]}"
