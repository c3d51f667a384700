# bash completion for zemtab-cli: its commands, each command's options and the link options,
# the ports COM1 ... COM8 and the serial devices present, and files by the extensions the
# command reads (form files, CSV tables, PDF records).

_zemtab_cli_devices() {
    local d
    for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*; do
        [[ -c $d ]] && printf '%s\n' "$d"
    done
}

_zemtab_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="check convert import lint identify clear write read compare exchange report
        journal"
    local link="--port --baud --parity --data-bits --stop-bits --timeout --byte-wait --trace"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --port)
            COMPREPLY=($(compgen -W "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 $(_zemtab_cli_devices)" \
                -- "$cur"))
            return
            ;;
        --parity)
            COMPREPLY=($(compgen -W "none odd even mark space" -- "$cur"))
            return
            ;;
        --stop-bits)
            COMPREPLY=($(compgen -W "1 2" -- "$cur"))
            return
            ;;
        --data-bits)
            COMPREPLY=($(compgen -W "5 6 7 8" -- "$cur"))
            return
            ;;
        --baud)
            COMPREPLY=($(compgen -W "1200 2400 4800 9600 19200 38400 57600 115200" -- "$cur"))
            return
            ;;
        --timeout | --byte-wait | --code | --direction | --length | --data | --last | --channel)
            return
            ;;
    esac

    # _filedir takes the upper-case forms of the extensions as well.
    local forms="fs|fs1|fs2|f1|csv" options files=""
    case $command in
        check | lint) options="" files="@($forms)" ;;
        convert) options="--csv --channel" files="@($forms)" ;;
        import) options="" files="@($forms)" ;;
        report) options=$link files="@($forms|pdf)" ;;
        identify | clear) options=$link ;;
        write) options="--verify --no-backup $link" files="@($forms)" ;;
        read | compare) options=$link files="@($forms)" ;;
        exchange) options="$link --code --direction --length --block --data" ;;
        journal) options="--last" ;;
        *) return ;;
    esac
    options+=" --help"

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    [[ -n $files ]] && _filedir "$files"
}

complete -F _zemtab_cli zemtab-cli
