#pragma once
#include <cstdint>
#include <vector>
#include <vulkan/vulkan.h>

#include "engine/platform/window.h"

namespace brennic::render {

class VulkanContext;

using platform::PresentMode;

VkPresentModeKHR choose_present_mode(PresentMode mode, const std::vector<VkPresentModeKHR>& available);

// The window's swapchain; rebuilt when the window changes size or the surface goes out of date.
class Swapchain {
public:
    Swapchain(VulkanContext& context, PresentMode mode);
    ~Swapchain();
    Swapchain(const Swapchain&) = delete;
    Swapchain& operator=(const Swapchain&) = delete;

    // (Re)creates the images for the given size in pixels; returns false when the surface has no
    // area (a minimised window), in which case nothing can be drawn.
    bool recreate(uint32_t width, uint32_t height);

    VkSwapchainKHR handle() const { return swapchain_; }
    VkFormat format() const { return format_; }
    VkExtent2D extent() const { return extent_; }
    VkImage image(uint32_t i) const { return images_[i]; }
    VkImageView view(uint32_t i) const { return views_[i]; }
    // Signalled when rendering into image i is done; waited by its presentation.
    VkSemaphore render_finished(uint32_t i) const { return render_finished_[i]; }
    bool valid() const { return swapchain_ != VK_NULL_HANDLE && extent_.width > 0; }

private:
    void destroy_views();
    VulkanContext& context_;
    PresentMode mode_;
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkFormat format_ = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR colour_space_ = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    VkExtent2D extent_{0, 0};
    std::vector<VkImage> images_;
    std::vector<VkImageView> views_;
    std::vector<VkSemaphore> render_finished_;
};

}  // namespace brennic::render
