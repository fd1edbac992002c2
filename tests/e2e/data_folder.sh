#!/usr/bin/env bash
# The program works in the folder named by --data, else by KELVORN_DATA, else ~/Kelvorn, whatever folder
# it is started in; the title names the folder unless it is ~/Kelvorn. The window carries the icon.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

home="$WORK/home"
start="$WORK/started-here"
mkdir -p "$home" "$start" "$WORK/from-env"

cases=(
    # title                      where the settings land     how it is started
    "^Kelvorn$|$home/Kelvorn|"
    "^Kelvorn - from-env$|$WORK/from-env|KELVORN_DATA=$WORK/from-env"
    "^Kelvorn - from-option$|$WORK/from-option|KELVORN_DATA=$WORK/from-env --data $WORK/from-option"
)
for case in "${cases[@]}"; do
    IFS='|' read -r title folder how <<<"$case"
    folders=("$home/Kelvorn" "$WORK/from-env" "$WORK/from-option")
    for f in "${folders[@]}"; do rm -f "$f/options.ini"; done
    env_part=() args=()
    for word in $how; do
        if [[ $word == *=* && ${#args[@]} -eq 0 ]]; then env_part+=("$word"); else args+=("$word"); fi
    done
    launch_kelvorn "$start" "$title" env -u KELVORN_DATA HOME="$home" "${env_part[@]}" "$KELVORN" "${args[@]}"
    icon=$(xprop -id "$MAIN_WINDOW" _NET_WM_ICON)
    grep -q "Icon (48 x 48)" <<<"$icon" || fail "the window has no icon"
    exit_kelvorn
    wait_exit
    [ -f "$folder/options.ini" ] || fail "$how: the settings were not written in $folder"
    for other in "${folders[@]}"; do
        [ "$other" = "$folder" ] || [ ! -e "$other/options.ini" ] || fail "$how: settings were written in $other"
    done
done
[ -z "$(ls -A "$start")" ] || fail "files were written in the folder the program was started in: $(ls -A "$start")"
for name in options.ini types1.txt types2.txt .kelvorn.lock; do
    [ ! -e "$home/$name" ] || fail "$name was written in the home folder"
done
echo "data_folder: ${#cases[@]} passed, 0 failed"
