# Draws the balance report from DIR/balance.csv (one line per strategy and level) into
# DIR/balance.png and DIR/economy.png. Run by `dezhban-bot report`: gnuplot -e "dir='DIR'" balance.gp
if (!exists("dir")) dir = "."
csv = dir."/balance.csv"
set datafile separator ","
set terminal pngcairo size 1600,1100 font "DejaVu Sans,11"
set grid ytics lc rgb "#dddddd"
set lmargin 16  # the panels share one level axis; room for the longest strategy name
set key top left
set xlabel "level"

stats csv every ::1 using 2 nooutput
last = STATS_max
set xrange [0.5:last + 0.5]
xstep = last > 40 ? 10 : (last > 20 ? 5 : 1)
set xtics xstep

is(s) = strcol(1) eq s
# The strategies in the report's order, one row each; a strategy's row is its place in the list.
strategies = "weak medium strong archers-only one-melee no-power-ups never-shop"
padded = " ".strategies." "
row(s) = words(padded[1:strstrt(padded, " ".s." ")]) + 1
rows = words(strategies)
# Green: won at the first attempt; yellow: the second; orange: later; red: never won.
verdict(won, attempts) = won == 0 ? 0xcc2222 : (attempts == 1 ? 0x2a9d2a : (attempts == 2 ? 0xe0b000 : 0xff7f00))
colours = "#d95f02 #7570b3 #1b9e77 #e7298a #66a61e #e6ab02 #666666"
colour(s) = word(colours, row(s))

iso = dir."/isolated.csv"
have_iso = system("test -f '".iso."' && echo 1 || echo 0") + 0
# Castle health kept when the level was played alone: green all, yellow half or more, orange less.
kept(won, left, start) = won == 0 ? 0xcc2222 : (left >= start ? 0x2a9d2a : (2 * left >= start ? 0xe0b000 : 0xff7f00))

set output dir."/balance.png"
set terminal pngcairo size 1600,(have_iso ? 1900 : 1400) font "DejaVu Sans,11"
set multiplot layout (have_iso ? 4 : 3),1 title "Balance by strategy: the campaign played from a fresh store, shopping between levels" font ",14"

set title "Outcome per level (green: won first time, yellow: second, orange: later, red: never won; the label is the attempts)"
set ytics ()
do for [i = 1:rows] { set ytics add (word(strategies, i) i) }
set yrange [0.5:rows + 0.5]
unset key
plot for [s in strategies] csv skip 1 using 2:(is(s) ? row(s) : NaN):(verdict(column(4), column(3))) with points pt 7 ps 2.2 lc rgb variable, \
     for [s in strategies] csv skip 1 using 2:(is(s) && last <= 60 ? row(s) : NaN):(sprintf("%d", column(3))) with labels font ",8" tc rgb "white"

set title "Battle duration (game minutes; the winning attempt, or the last one; hollow: never won)"
set ytics auto
set yrange [0:*]
set ylabel "minutes"
set key top left
plot for [s in strategies] csv skip 1 using 2:(is(s) && column(4) == 1 ? column(5) / 60 : NaN) with linespoints pt 7 lc rgb colour(s) title s, \
     for [s in strategies] csv skip 1 using 2:(is(s) && column(4) == 0 ? column(5) / 60 : NaN) with points pt 6 ps 1.5 lc rgb colour(s) notitle

if (have_iso) {
    set title "Each level alone from a fresh store, one attempt (green: castle untouched, yellow: half or more left, orange: less, red: lost; the label is the castle left)"
    set ytics ()
    do for [i = 1:rows] { set ytics add (word(strategies, i) i) }
    set yrange [0.5:rows + 0.5]
    unset ylabel
    unset key
    plot for [s in strategies] iso skip 1 using 2:(is(s) ? row(s) : NaN):(kept(column(4), column(7), column(6))) with points pt 7 ps 2.2 lc rgb variable, \
         for [s in strategies] iso skip 1 using 2:(is(s) && last <= 60 ? row(s) : NaN):(sprintf("%d", column(7))) with labels font ",8" tc rgb "white"
    set ytics auto
    set yrange [0:*]
    set key top left
}

set title "Castle health left after a win in the campaign (dashed: the castle's health at the start)"
set ylabel "castle health"
plot for [s in strategies] csv skip 1 using 2:(is(s) && column(4) == 1 ? column(7) : NaN) with linespoints pt 7 lc rgb colour(s) title s, \
     for [s in strategies] csv skip 1 using 2:(is(s) ? column(6) : NaN) with lines dt 2 lc rgb colour(s) notitle
unset multiplot

set output dir."/economy.png"
set multiplot layout 2,1 title "Coins and gems held after each level (before shopping) against the cheapest wanted item left unbought" font ",14"
set title "Coins (solid: held; dashed: price of the cheapest wanted coin item the shop could not sell)"
set ylabel "coins"
set logscale y
set yrange [1:*]
plot for [s in strategies] csv skip 1 using 2:(is(s) && column(8) > 0 ? column(8) : NaN) with linespoints pt 7 ps 0.8 lc rgb colour(s) title s, \
     for [s in strategies] csv skip 1 using 2:(is(s) && column(10) > 0 ? column(10) : NaN) with lines dt 2 lw 2 lc rgb colour(s) notitle
set title "Gems (solid: held; dashed: price of the cheapest wanted gem item the shop could not sell)"
set ylabel "gems"
plot for [s in strategies] csv skip 1 using 2:(is(s) && column(9) > 0 ? column(9) : NaN) with linespoints pt 7 ps 0.8 lc rgb colour(s) title s, \
     for [s in strategies] csv skip 1 using 2:(is(s) && column(11) > 0 ? column(11) : NaN) with lines dt 2 lw 2 lc rgb colour(s) notitle
unset multiplot
