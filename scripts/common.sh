# Shared by the scripts: the packages every build needs.
BUILD_PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libstb-dev python3)
