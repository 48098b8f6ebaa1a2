#!/usr/bin/perl
# Reads an .ndx index with Perl XBase (XBase::Index) from first key to last
# and checks it against its table.
# Usage: index_walk.pl table.dbf index.ndx FIELD
# Prints: keys=N order_bad=N value_bad=N records_twice=N records_missing=N
#   order_bad    keys smaller than the key before them
#   value_bad    keys that are not their record's field value
use strict;
use warnings;
use XBase;
use XBase::Index;

my ($dbf, $ndx, $field) = @ARGV;
die "usage: index_walk.pl table.dbf index.ndx FIELD\n" unless defined $field;
my $table = XBase->new($dbf) or die XBase->errstr;
my $index = XBase::Index->new($ndx, dbf => $table) or die XBase::Index->errstr;
my $number = $table->field_name_to_num($field);
die "no field $field\n" unless defined $number;
my $type = $table->field_type($field);
my $numeric = $index->{'key_type'} ? 1 : 0;

# Days of the proleptic Gregorian calendar, as the index stores dates.
sub julian {
    my ($text) = @_;
    my ($y, $m, $d) = ($text =~ /^(\d{4})(\d\d)(\d\d)$/) or return undef;
    my @before = (0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334);
    my $leap = ($y % 4 == 0 && $y % 100 != 0) || $y % 400 == 0;
    my $day = $before[$m - 1] + $d + ($leap && $m > 2 ? 1 : 0);
    my $y1 = $y - 1;
    return 1721425 + $day + 365 * $y1 + int($y1 / 4) - int($y1 / 100) + int($y1 / 400);
}

$index->prepare_select;
my ($keys, $order_bad, $value_bad, $twice) = (0, 0, 0, 0);
my ($previous, %seen);
while (my ($key, $recno) = $index->fetch) {
    $keys++;
    if (defined $previous) {
        my $c = $numeric ? ($previous <=> $key) : ($previous cmp $key);
        $order_bad++ if $c > 0;
    }
    $previous = $key;
    $twice++ if $seen{$recno}++;
    my (undef, $value) = $table->get_record_nf($recno - 1, $number);
    my $good;
    if (!defined $value) {
        $good = 0;
    } elsif ($type eq 'D') {
        my $j = julian($value);
        $good = defined $j && $j == $key;
    } elsif ($numeric) {
        $good = abs($value - $key) < 1e-6;
    } else {
        (my $k = $key) =~ s/ +$//;
        (my $v = $value) =~ s/ +$//;
        $good = $k eq $v;
    }
    $value_bad++ unless $good;
}
my $missing = 0;
for my $r (1 .. $table->last_record + 1) { $missing++ unless $seen{$r}; }
print "keys=$keys order_bad=$order_bad value_bad=$value_bad records_twice=$twice records_missing=$missing\n";
