#!/usr/bin/perl
# Writes the merge source table of the tests with Perl XBase: a NAME wider
# than the open table's, a number of another width and decimals, memos, and
# a deleted record.
use strict;
use warnings;
use XBase;

my $path = shift or die "usage: transfer_peer.pl TABLE\n";
unlink $path;
(my $dbt = $path) =~ s/\.dbf$/.dbt/i;
unlink $dbt;
my $table = XBase->create(
    name => $path,
    field_names => ['NAME', 'AGE', 'NOTES', 'CITY'],
    field_types => ['C', 'N', 'M', 'C'],
    field_lengths => [30, 6, 10, 16],
    field_decimals => [0, 1, 0, 0],
) or die XBase->errstr;
$table->set_record(0, 'Alexandra Konstantinopoulou-Smith', 42.5, 'Wrote the history of the club, in three parts.', 'Athens') or die $table->errstr;
$table->set_record(1, 'Ben', 7, '', 'Oslo') or die $table->errstr;
$table->set_record(2, 'Deleted Person', 99, 'not merged', 'Rome') or die $table->errstr;
$table->set_record(3, 'Cleo', 1234.5, "two\nlines", '') or die $table->errstr;
$table->delete_record(2) or die $table->errstr;
$table->close;
