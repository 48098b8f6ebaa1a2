#!/usr/bin/perl
# Dumps a dBASE table through Perl XBase (libdbd-xbase-perl) in the layout
# that peers.py prints, for the interop tests.
use strict;
use warnings;
use XBase;

my $path = shift or die "usage: peer.pl TABLE\n";
my $table = XBase->new($path) or die XBase->errstr;
my @names = $table->field_names;
my @types = $table->field_types;
my @decimals = $table->field_decimals;

sub escape {
    my ($t) = @_;
    $t =~ s/\\/\\\\/g;
    $t =~ s/\n/\\n/g;
    $t =~ s/\r/\\r/g;
    $t =~ s/\|/\\|/g;
    return $t;
}

sub show {
    my ($type, $dec, $v) = @_;
    if ($type eq 'N' || $type eq 'F') {
        return 'None' unless defined $v && $v ne '';
        return $dec == 0 ? sprintf('%d', $v) : sprintf('%.*f', $dec, $v);
    }
    if ($type eq 'D') {
        return 'None' unless defined $v && $v =~ /\d/;
        return $v;
    }
    if ($type eq 'L') {
        return 'None' unless defined $v;
        return $v ? 'T' : 'F';
    }
    return '' unless defined $v;
    $v =~ s/ +$// if $type eq 'C';
    return escape($v);
}

my (@live, @deleted);
for my $i (0 .. $table->last_record) {
    my ($del, @values) = $table->get_record($i);
    my @parts = ($del ? 'deleted' : 'live');
    for my $f (0 .. $#names) {
        push @parts, $names[$f] . '=' . show($types[$f], $decimals[$f], $values[$f]);
    }
    push @{ $del ? \@deleted : \@live }, join('|', @parts);
}
print 'count=', $table->last_record + 1, "\n";
print "$_\n" for @live, @deleted;
