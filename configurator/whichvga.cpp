// WHICHVGA: tells what this machine reports about its video cards, to help
// the user pick a chip set from the list that KVCGACFG shows next.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, which the callers take as "not there".
std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string LinkName(const std::string& path) {
  char buf[512];
  // readlink adds no NUL, so the string is built from the returned length. Without a '/' in the
  // target, rfind gives npos, npos + 1 is 0, and the whole target is the name.
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string target(buf, static_cast<size_t>(n));
  return target.substr(target.rfind('/') + 1);
}

// Vendor and device names from the PCI id list, when the system has one.
std::string PciName(const std::string& vendor, const std::string& device) {
  // "0x8086" becomes "8086", the form the list uses; a value without an x stays whole.
  std::string v = vendor.substr(vendor.find('x') + 1), d = device.substr(device.find('x') + 1);
  for (const char* list : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
    std::ifstream in(list);
    if (!in) continue;
    std::string line, vendor_name;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // Vendors start at the line's beginning, their devices after one tab. Reaching the next
      // vendor line after a match means the device is not listed, so the vendor name alone is the
      // answer.
      if (line[0] != '\t') {
        if (!vendor_name.empty()) return vendor_name;
        if (line.compare(0, 4, v) == 0) vendor_name = line.substr(6);
      } else if (!vendor_name.empty() && line.size() > 7 && line[1] != '\t' && line.compare(1, 4, d) == 0) {
        // A tab, four hex digits and two spaces come before the device name, so it starts at index
        // 7.
        return vendor_name + " " + line.substr(7);
      }
    }
    // Reached when the matching vendor was the last one in the list.
    if (!vendor_name.empty()) return vendor_name;
  }
  return "";
}

}  // namespace

int main() {
  std::vector<std::string> cards;
  if (DIR* d = opendir("/sys/class/drm")) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // card0, card1, ...; connectors such as card0-HDMI-A-1 are not cards.
      if (name.rfind("card", 0) == 0 && name.size() > 4 && name.find('-') == std::string::npos) cards.push_back(name);
    }
    closedir(d);
  }
  // Byte order, not number order: card10 comes before card2.
  std::sort(cards.begin(), cards.end());
  int shown = 0;
  for (const std::string& card : cards) {
    std::string dev = "/sys/class/drm/" + card + "/device";
    std::string vendor = ReadFirstLine(dev + "/vendor"), device = ReadFirstLine(dev + "/device");
    // An entry without a readable vendor is passed over and does not count as shown.
    if (vendor.empty()) continue;
    std::string driver = LinkName(dev + "/driver");
    std::string name = PciName(vendor, device);
    std::printf("WHICHVGA: %s: vendor %s device %s%s%s%s%s\n", card.c_str(), vendor.c_str(), device.c_str(),
                name.empty() ? "" : ", ", name.c_str(), driver.empty() ? "" : ", driver ", driver.c_str());
    ++shown;
  }
  std::string fb = ReadFirstLine("/sys/class/graphics/fb0/name");
  if (!fb.empty()) {
    std::printf("WHICHVGA: frame buffer fb0: %s\n", fb.c_str());
    ++shown;
  }
  // The count covers cards and the frame buffer, so this line appears only when neither gave
  // anything.
  if (shown == 0) std::printf("WHICHVGA: can not tell which video card this machine has.\n");
  return 0;
}
