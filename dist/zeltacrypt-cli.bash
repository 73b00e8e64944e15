# Bash completion for zeltacrypt-cli: its commands, its options (with the
# values that -t, -m and --password-encoding take) and file names.

_zeltacrypt_cli()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    # The option whose value is being typed: the word before, a cluster of
    # short options that ends in one (-qd DIR), or a long one with "=", which
    # bash splits into "--type", "=" and the value.
    local option=$prev
    if [[ $cur == = && $prev == --* ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $prev == -[!-]* ]]; then
        option=$(_zeltacrypt_cli_short_value_option "$prev")
    fi
    case $option in
        -t|--type)
            COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8 9 10 11 12 13 14 15' -- "$cur"))
            return ;;
        -m|--method)
            COMPREPLY=($(compgen -W '0 1 2' -- "$cur"))
            return ;;
        -p|--password-file)
            _zeltacrypt_cli_files
            return ;;
        -d|--to-dir)
            _zeltacrypt_cli_folders
            return ;;
        --password-encoding)
            COMPREPLY=($(compgen -W 'UTF-8 CP1252 CP1250 CP1251 CP1253 CP1254 CP1255 CP1256 CP1257 CP1258
                                    CP874 CP932 CP936 CP949 CP950' -- "$cur"))
            return ;;
    esac

    # The first word that is not an option (nor an option's value) is the
    # command; after "--" every word is a file name.
    local i word command= after_options=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ ! $after_options ]]; then
            case $word in
                --) after_options=1; continue ;;
                --type|--method|--password-file|--password-encoding|--to-dir)
                    # Its value: the next word, or the word after a "=".
                    [[ ${COMP_WORDS[i+1]-} == = ]] && ((i++))
                    ((i++))
                    continue ;;
                -?*)
                    [[ $word != --* && $(_zeltacrypt_cli_short_value_option "$word") ]] && ((i++))
                    continue ;;
            esac
        fi
        [[ $command ]] || command=$word
    done

    if [[ $cur == -* && ! $after_options ]]; then
        local options='-h --help -V --version -q --quiet'
        case $command in
            info) ;;
            check) options+=' -p --password-file' ;;
            *) options+=' -t --type -m --method -p --password-file --password-encoding -d --to-dir -r --recursive --force --force-overwrite --open' ;;
        esac
        COMPREPLY=($(compgen -W "$options --" -- "$cur"))
        return
    fi
    if [[ ! $command ]]; then
        COMPREPLY=($(compgen -W 'encrypt decrypt info check' -- "$cur"))
        return
    fi
    _zeltacrypt_cli_files
}

# Of a cluster of short options (-q, -qd, -qt3), the one whose value is the next
# word: the first letter that takes a value, when the cluster ends with it (else
# the rest of the cluster is its value). Nothing when there is none.
_zeltacrypt_cli_short_value_option()
{
    local word=$1 i
    for ((i = 1; i < ${#word}; i++)); do
        case ${word:i:1} in
            t|m|p|d)
                ((i == ${#word} - 1)) && printf -- '-%s' "${word:i:1}"
                return 0 ;;
        esac
    done
    return 0
}

# File names, with the bash-completion package's quoting when it is there.
_zeltacrypt_cli_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
    fi
}

# Folder names only, for --to-dir.
_zeltacrypt_cli_folders()
{
    if declare -F _filedir >/dev/null; then
        _filedir -d
    else
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        compopt -o filenames 2>/dev/null
    fi
}

complete -F _zeltacrypt_cli zeltacrypt-cli
