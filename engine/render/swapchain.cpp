/*
 * Builds the images the window presents, and everything kept per image. The constructor only picks
 * the surface format, which then stays fixed; recreate() must succeed before there is anything to
 * draw into, and runs again for each new size. It waits for the device, creates the new swapchain
 * from the old one, and then replaces the views and semaphores. Images, views and semaphores share
 * one index, the image index of the swapchain.
 */
#include "engine/render/swapchain.h"

// Vulkan structures are initialised as {sType}, leaving every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <string>

#include "engine/render/vulkan_context.h"
#include "core/fatal.h"
#include "core/log.h"

namespace brennic::render {

// FIFO is the one mode Vulkan requires of every surface, so it is returned without looking for it.
VkPresentModeKHR choose_present_mode(PresentMode mode, const std::vector<VkPresentModeKHR>& available) {
    auto has = [&](VkPresentModeKHR m) { return std::find(available.begin(), available.end(), m) != available.end(); };
    if (mode == PresentMode::AutoVsync) {
        // Relaxed FIFO shows a late frame at once, which may tear, instead of holding it until the
        // next refresh.
        return has(VK_PRESENT_MODE_FIFO_RELAXED_KHR) ? VK_PRESENT_MODE_FIFO_RELAXED_KHR : VK_PRESENT_MODE_FIFO_KHR;
    }
    // Without vsync, immediate comes first since it does not wait for a refresh at all; mailbox
    // still does, but replaces the waiting image with a newer one.
    if (has(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
    if (has(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
    return VK_PRESENT_MODE_FIFO_KHR;
}

Swapchain::Swapchain(VulkanContext& context, PresentMode mode) : context_(context), mode_(mode) {
    VkPhysicalDevice pd = context_.physical_device();
    uint32_t count = 0;
    // Asked twice, as is usual in Vulkan: first for the count, then for the entries.
    vkGetPhysicalDeviceSurfaceFormatsKHR(pd, context_.surface(), &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(pd, context_.surface(), &count, formats.data());
    if (formats.empty()) throw Fatal("Cannot start rendering: the window surface offers no image format");
    // An sRGB format lets the hardware encode the linear colours the shaders produce.
    VkSurfaceFormatKHR chosen = formats[0];
    // The first match in the surface's order wins; with no match, the first format offered stays
    // chosen.
    for (const auto& f : formats) {
        if ((f.format == VK_FORMAT_B8G8R8A8_SRGB || f.format == VK_FORMAT_R8G8B8A8_SRGB) &&
            f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) {
            chosen = f;
            break;
        }
    }
    format_ = chosen.format;
    colour_space_ = chosen.colorSpace;
}

Swapchain::~Swapchain() {
    VkDevice device = context_.device();
    // Views and semaphores may still be in use by submitted work, and must not be destroyed before
    // it ends.
    vkDeviceWaitIdle(device);
    destroy_views();
    if (swapchain_) vkDestroySwapchainKHR(device, swapchain_, nullptr);
}

// Destroys what was made per image. The images themselves belong to the swapchain, so their
// handles are only forgotten. The caller must have waited for the device first.
void Swapchain::destroy_views() {
    VkDevice device = context_.device();
    for (VkImageView v : views_) vkDestroyImageView(device, v, nullptr);
    for (VkSemaphore s : render_finished_) vkDestroySemaphore(device, s, nullptr);
    views_.clear();
    render_finished_.clear();
    images_.clear();
}

bool Swapchain::recreate(uint32_t width, uint32_t height) {
    VkDevice device = context_.device();
    VkPhysicalDevice pd = context_.physical_device();
    vkDeviceWaitIdle(device);

    VkSurfaceCapabilitiesKHR caps;
    vk_check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(pd, context_.surface(), &caps),
             "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    VkExtent2D extent = caps.currentExtent;
    // This special width means the surface takes its size from the swapchain, so the requested
    // size is used, clamped to the limits. Otherwise the surface dictates the size and the
    // arguments are ignored.
    if (extent.width == UINT32_MAX) {
        extent.width = std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width);
        extent.height = std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    }
    // A swapchain cannot have an empty extent. The old one is kept for a later call, while the
    // zero extent makes valid() false in the meantime.
    if (extent.width == 0 || extent.height == 0) {
        extent_ = {0, 0};
        return false;
    }

    uint32_t count = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(pd, context_.surface(), &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(pd, context_.surface(), &count, modes.data());

    // One image above the minimum, so that acquiring the next one is less likely to wait on the
    // presentation engine. A maximum of 0 means no limit: minimum 2 with no limit gives 3, while
    // minimum 3 with maximum 3 gives 4, cut back to 3.
    uint32_t image_count = std::max(caps.minImageCount + 1, 2u);
    if (caps.maxImageCount > 0) image_count = std::min(image_count, caps.maxImageCount);

    VkSwapchainCreateInfoKHR ci{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    ci.surface = context_.surface();
    ci.minImageCount = image_count;
    ci.imageFormat = format_;
    ci.imageColorSpace = colour_space_;
    ci.imageExtent = extent;
    ci.imageArrayLayers = 1;
    ci.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Screenshots copy out of the presented image.
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) ci.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    ci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ci.preTransform = caps.currentTransform;
    // Exactly one mode must be given. Without opaque, x & -x keeps the lowest supported bit:
    // binary 1100 gives 0100.
    ci.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                            ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                            : VkCompositeAlphaFlagBitsKHR(caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha);
    ci.presentMode = choose_present_mode(mode_, modes);
    ci.clipped = VK_TRUE;
    // Passing the old swapchain lets the driver reuse its resources; it is null on the first call.
    // It is retired by this but still has to be destroyed below.
    ci.oldSwapchain = swapchain_;
    VkSwapchainKHR fresh;
    vk_check(vkCreateSwapchainKHR(device, &ci, nullptr, &fresh), "vkCreateSwapchainKHR");
    // The old views refer to images of the old swapchain, so they go before it does.
    destroy_views();
    if (swapchain_) vkDestroySwapchainKHR(device, swapchain_, nullptr);
    swapchain_ = fresh;
    extent_ = extent;

    // The driver may create more images than the minimum asked for, so the real count is read
    // back.
    vkGetSwapchainImagesKHR(device, swapchain_, &count, nullptr);
    images_.resize(count);
    vkGetSwapchainImagesKHR(device, swapchain_, &count, images_.data());
    for (VkImage image : images_) {
        VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        vci.image = image;
        vci.viewType = VK_IMAGE_VIEW_TYPE_2D;
        vci.format = format_;
        vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageView view;
        vk_check(vkCreateImageView(device, &vci, nullptr, &view), "vkCreateImageView");
        views_.push_back(view);
        // One semaphore per image rather than per frame: presentation may still be waiting on it
        // until that same image is acquired again.
        VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        VkSemaphore sem;
        vk_check(vkCreateSemaphore(device, &sci, nullptr, &sem), "vkCreateSemaphore");
        render_finished_.push_back(sem);
    }
    log::debug("Swapchain " + std::to_string(extent_.width) + "x" + std::to_string(extent_.height) + ", " +
               std::to_string(images_.size()) + " images");
    return true;
}

}  // namespace brennic::render
