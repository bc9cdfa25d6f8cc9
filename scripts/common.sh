# Shared by the scripts: the packages every build needs.
BUILD_PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libstb-dev python3)
# The level the example run and the Windows tests convert.
QUARVEL_EXAMPLE=examples/props.map
