// Tests of SectionUtil.
